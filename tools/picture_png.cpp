// PNG files through libpng: any colour type in, 8-bit RGB out.
//
// libpng reports errors by calling a handler that must not return; ours
// longjmps back. The functions that call setjmp keep every piece of state
// that outlives the jump behind pointers owned by their caller, so the jump
// skips no destructor and leaves no local variable in doubt.
#include <png.h>

#include <csetjmp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "tools/picture.h"

namespace pic {

namespace {

struct PngErrors {
  jmp_buf jump;       // where the error handler returns to
  char message[256];  // libpng's message of the failure, or ours
  bool too_large = false;  // the header asks for more pixels than we take
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto *errors = static_cast<PngErrors *>(png_get_error_ptr(png));
  snprintf(errors->message, sizeof errors->message, "%s", message);
  longjmp(errors->jump, 1);
}

// Warnings (a damaged colour profile, say) do not stop a picture.
void on_png_warning(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Decodes the open PNG file into 8-bit RGBA rows in *rgba.
bool decode_png(FILE *fp, PngErrors *errors, std::vector<uint8_t> *rgba,
                std::vector<png_bytep> *rows, png_uint_32 *width, png_uint_32 *height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, errors, on_png_error,
                                           on_png_warning);
  if (!png) {
    snprintf(errors->message, sizeof errors->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    snprintf(errors->message, sizeof errors->message, "out of memory");
    return false;
  }
  if (setjmp(errors->jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, fp);
  png_set_user_limits(png, max_picture_side, max_picture_side);
  png_read_info(png, info);
  // The size the header declares, checked before anything is allocated for
  // it: a small file of one colour can declare gigabytes of pixels.
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  if (!size_fits(*width, *height)) {
    snprintf(errors->message, sizeof errors->message, "%ux%u pixels", static_cast<unsigned>(*width),
             static_cast<unsigned>(*height));
    errors->too_large = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  const int colour_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_scale_16(png);
  if (!(colour_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  // Every row comes out as R, G, B, A; an opaque file gets A = 255.
  if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !transparency)
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  const size_t row_bytes = size_t{*width} * 4;
  if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected row layout");
  rgba->resize(row_bytes * *height);
  rows->resize(*height);
  for (png_uint_32 y = 0; y < *height; ++y) (*rows)[y] = rgba->data() + y * row_bytes;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Encodes 8-bit RGB rows into the open file.
bool encode_png(FILE *fp, PngErrors *errors, const Image &img, std::vector<uint8_t> *rgb,
                std::vector<png_bytep> *rows) {
  const size_t row_bytes = static_cast<size_t>(img.width) * 3;
  rgb->resize(row_bytes * static_cast<size_t>(img.height));
  rows->resize(static_cast<size_t>(img.height));
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    (*rgb)[3 * k] = static_cast<uint8_t>(img.pixels[k] >> 16);
    (*rgb)[3 * k + 1] = static_cast<uint8_t>(img.pixels[k] >> 8);
    (*rgb)[3 * k + 2] = static_cast<uint8_t>(img.pixels[k]);
  }
  for (size_t y = 0; y < rows->size(); ++y) (*rows)[y] = rgb->data() + y * row_bytes;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, errors, on_png_error,
                                            on_png_warning);
  if (!png) {
    snprintf(errors->message, sizeof errors->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    snprintf(errors->message, sizeof errors->message, "out of memory");
    return false;
  }
  if (setjmp(errors->jump)) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool read_png(const std::string &path, Image *out, std::string *error) {
  File f(fopen(path.c_str(), "rb"));
  if (!f) {
    if (error) *error = path + ": " + strerror(errno);
    return false;
  }
  auto errors = std::make_unique<PngErrors>();
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0, height = 0;
  if (!decode_png(f.get(), errors.get(), &rgba, &rows, &width, &height)) {
    if (error && errors->too_large)
      *error = path + ": picture too large: " + errors->message + ", at most " +
               std::to_string(max_picture_side) + " a side and " +
               std::to_string(max_picture_pixels) + " pixels in all";
    else if (error)
      *error = path + ": not a readable PNG: " + errors->message;
    return false;
  }

  Image img;
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.pixels.resize(size_t{width} * height);
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    const uint8_t *p = &rgba[4 * k];
    uint32_t c = 0;
    for (int i = 0; i < 3; ++i) c = c << 8 | (uint32_t{p[i]} * p[3] + 127) / 255;  // on black
    img.pixels[k] = c;
  }
  *out = std::move(img);
  return true;
}

bool write_png(const std::string &path, const Image &img, std::string *error) {
  if (!is_valid(img)) {
    if (error)
      *error = path + ": not a valid picture to write (size " + std::to_string(img.width) + "x" +
               std::to_string(img.height) + ", " + std::to_string(img.pixels.size()) + " pixels)";
    return false;
  }
  File f(fopen(path.c_str(), "wb"));
  if (!f) {
    if (error) *error = path + ": " + strerror(errno);
    return false;
  }
  auto errors = std::make_unique<PngErrors>();
  std::vector<uint8_t> rgb;
  std::vector<png_bytep> rows;
  // A file that could not be written whole is removed, not left half done.
  if (!encode_png(f.get(), errors.get(), img, &rgb, &rows)) {
    if (error) *error = path + ": PNG encoding failed: " + errors->message;
    f.reset();
    remove(path.c_str());
    return false;
  }
  if (fclose(f.release()) != 0) {
    if (error) *error = path + ": write failed: " + strerror(errno);
    remove(path.c_str());
    return false;
  }
  return true;
}

bool encode_png_bytes(const Image &img, std::string *out, std::string *error) {
  if (!is_valid(img)) {
    if (error) *error = "not a valid picture to encode";
    return false;
  }
  char *data = nullptr;
  size_t size = 0;
  File f(open_memstream(&data, &size));
  if (!f) {
    if (error) *error = std::string("open_memstream: ") + strerror(errno);
    return false;
  }
  auto errors = std::make_unique<PngErrors>();
  std::vector<uint8_t> rgb;
  std::vector<png_bytep> rows;
  const bool ok = encode_png(f.get(), errors.get(), img, &rgb, &rows);
  fclose(f.release());  // sets data and size
  if (ok) out->assign(data, size);
  else if (error) *error = std::string("PNG encoding failed: ") + errors->message;
  free(data);
  return ok;
}

}  // namespace pic
