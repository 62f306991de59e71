// The panel BMP subset: reading with every header field checked against the
// file's real size, and writing through the one encoder (panel_bmp_encoder.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "tools/picture.h"

namespace pic {

namespace {

void set_error(std::string *error, const std::string &message) {
  if (error) *error = message;
}

// A little-endian field of `n` bytes at `at`; 0 beyond the end of the header.
uint32_t field(const uint8_t *header, size_t size, size_t at, int n) {
  uint32_t v = 0;
  if (at > size || size - at < static_cast<size_t>(n)) return 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | header[at + i];
  return v;
}

struct FileCloser {
  void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The file's length, found by seeking, so that pipes and devices (which have
// none) are refused rather than read without bound.
bool file_length(FILE *f, uint64_t *length) {
  if (fseek(f, 0, SEEK_END) != 0) return false;
  const long end = ftell(f);
  if (end < 0 || fseek(f, 0, SEEK_SET) != 0) return false;
  *length = static_cast<uint64_t>(end);
  return true;
}

}  // namespace

bool is_valid(const Image &img) {
  return size_fits(img.width, img.height) &&
         img.pixels.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
}

std::vector<uint8_t> encode_panel_bmp(const Image &img) {
  if (!is_valid(img)) return {};
  return encode_panel_bmp(img.width, img.height, img.pixels);
}

bool write_panel_bmp(const std::string &path, const Image &img, std::string *error) {
  const std::vector<uint8_t> bytes = encode_panel_bmp(img);
  if (bytes.empty()) {
    set_error(error, path + ": not a valid picture to write (size " + std::to_string(img.width) +
                         "x" + std::to_string(img.height) + ", " +
                         std::to_string(img.pixels.size()) + " pixels)");
    return false;
  }
  File f(fopen(path.c_str(), "wb"));
  if (!f) {
    set_error(error, path + ": " + strerror(errno));
    return false;
  }
  // A file that could not be written whole is removed, not left half done.
  const bool written = fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  const int saved = errno;
  if (fclose(f.release()) != 0 || !written) {
    set_error(error, path + ": write failed: " + strerror(written ? errno : saved));
    remove(path.c_str());
    return false;
  }
  return true;
}

bool read_panel_bmp(const std::string &path, Image *out, std::string *error) {
  const auto fail = [&](const std::string &why) {
    set_error(error, path + ": " + why);
    return false;
  };
  File f(fopen(path.c_str(), "rb"));
  if (!f) return fail(strerror(errno));
  uint64_t length = 0;
  if (!file_length(f.get(), &length)) return fail("not a regular file");

  uint8_t header[panel_bmp_header_bytes];
  const size_t got = fread(header, 1, sizeof header, f.get());
  if (got < sizeof header)
    return fail("too short for a BMP header (" + std::to_string(got) + " bytes)");
  const auto u16 = [&](size_t at) { return field(header, got, at, 2); };
  const auto u32 = [&](size_t at) { return field(header, got, at, 4); };
  const uint32_t file_size = u32(2), offset = u32(10), info_size = u32(14);
  const uint32_t width = u32(18), height = u32(22);
  const uint32_t planes = u16(26), bits = u16(28), compression = u32(30);

  if (header[0] != 'B' || header[1] != 'M') return fail("not a BMP file (no \"BM\" signature)");
  if (info_size < 40) return fail("unsupported BMP info header size " + std::to_string(info_size));
  if (planes != 1 || bits != 24 || compression != 0)
    return fail("not a 24-bit uncompressed BMP (planes " + std::to_string(planes) + ", bits " +
                std::to_string(bits) + ", compression " + std::to_string(compression) + ")");
  // A size with its top bit set is negative (a top-down BMP's height) and so
  // far beyond max_picture_side: refused like any other size out of range.
  if (!size_fits(width, height))
    return fail("picture size " + std::to_string(static_cast<int32_t>(width)) + "x" +
                std::to_string(static_cast<int32_t>(height)) + " out of range (at most " +
                std::to_string(max_picture_side) + " a side and " +
                std::to_string(max_picture_pixels) + " pixels)");
  if (file_size > length)
    return fail("header gives a file size of " + std::to_string(file_size) + " bytes, the file has " +
                std::to_string(length));
  const uint64_t data_bytes = uint64_t{width} * height * 3;
  if (offset < panel_bmp_header_bytes || offset > file_size || file_size - offset < data_bytes)
    return fail("pixel data (offset " + std::to_string(offset) + ", " +
                std::to_string(data_bytes) + " bytes for " + std::to_string(width) + "x" +
                std::to_string(height) + ") do not fit in the file size " +
                std::to_string(file_size));

  std::vector<uint8_t> data(data_bytes);
  if (fseek(f.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
      fread(data.data(), 1, data.size(), f.get()) != data.size())
    return fail("cannot read the pixel data");

  Image img;
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t k = 0; k < img.pixels.size(); ++k)
    img.pixels[k] = uint32_t{data[3 * k + 2]} << 16 | uint32_t{data[3 * k + 1]} << 8 | data[3 * k];
  *out = std::move(img);
  return true;
}

}  // namespace pic
