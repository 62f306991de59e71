// Through libpng's simplified interface, which reads from and writes to
// memory and reports errors in the image record instead of jumping.
#include "sim/simulator/panel_png.h"

#include <png.h>

#include "sim/virtual_panel.h"
#include "tools/picture.h"

namespace simulator {

// Converts between a frame's 6-bit components and an 8-bit RGB PNG held in memory, and compares
// frames by those 6 bits. Encoding expands and dims each component before libpng writes it;
// decoding checks the size, flattens any alpha, then cuts each component back. Only at 100 percent
// does a frame survive the round trip unchanged.
std::string frame_png(const std::vector<uint8_t> &frame, int percent) {
  if (frame.size() != sim::panel_frame_bytes || percent < 0 || percent > 100) return {};
  std::vector<uint8_t> rgb(frame.size());
  // Adding 50 before the division rounds to the nearest: 63 expands to 255, and at 50 percent
  // (12750 + 50) / 100 gives 128.
  for (size_t i = 0; i < frame.size(); ++i)
    rgb[i] = static_cast<uint8_t>((pic::expand6(frame[i]) * percent + 50) / 100);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = sim::panel_width;
  img.height = sim::panel_height;
  img.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer, this call only works out the byte count that sizes `out` for the real write.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool png_to_frame(std::string_view png, std::vector<uint8_t> *frame, std::string *error) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) {
    *error = std::string("not a PNG: ") + img.message;
    png_image_free(&img);
    return false;
  }
  if (img.width != sim::panel_width || img.height != sim::panel_height) {
    *error = "the picture is " + std::to_string(img.width) + "x" + std::to_string(img.height) +
             ", the panel " + std::to_string(sim::panel_width) + "x" + std::to_string(sim::panel_height);
    // The finishing read, which would release libpng's read state, is not reached on this path.
    png_image_free(&img);
    return false;
  }
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  // RGB output has no alpha, so libpng needs a background to composite transparent pixels on.
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&img, &black, rgb.data(), 0, nullptr)) {
    *error = std::string("a damaged PNG: ") + img.message;
    png_image_free(&img);
    return false;
  }
  for (uint8_t &c : rgb) c = static_cast<uint8_t>(c >> 2);
  *frame = std::move(rgb);
  return true;
}

bool same_picture(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] & 63) != (b[i] & 63)) return false;
  return true;
}

}  // namespace simulator
