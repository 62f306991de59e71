// The picture tool's readers (tools/): any PNG, the panel's BMP subset, and
// panel frames.
//
// Input: the file. read_png and read_panel_bmp each read it; its first 61440
// bytes, when it has that many, are taken as a panel frame, magnified by 2.
//
// Checked: a picture that reads is valid (its size within the limits, one
// pixel for each place); a BMP's pixels are the file's bytes at its data
// offset (blue, green, red); a PNG or BMP read, written again by the tool's
// own writer, reads back as the same picture; a frame's pixels are its 6-bit
// components expanded to 8 bits, and each one a 2 x 2 block when magnified.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/hardware.h"
#include "tools/picture.h"

namespace {

const std::string &scratch(const char *name) {
  static const std::string dir = [] {
    std::string made = fuzz::scratch_dir() + "/uisvr-fuzz-picture-tool-XXXXXX";
    if (mkdtemp(made.data()) == nullptr) fuzz::fail("mkdtemp");
    return made;
  }();
  static std::string in = dir + "/in", out = dir + "/out";
  return name[0] == 'i' ? in : out;
}

void write_file(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(fwrite(data, 1, size, f) == size);
  fclose(f);
}

uint32_t u32(const uint8_t *data, size_t at) {
  return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

bool same(const pic::Image &a, const pic::Image &b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

void check_bmp(const uint8_t *data, size_t size) {
  pic::Image img;
  std::string error;
  if (!pic::read_panel_bmp(scratch("in"), &img, &error)) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  FUZZ_CHECK(pic::is_valid(img));
  const uint32_t offset = u32(data, 10);
  FUZZ_CHECK(offset + img.pixels.size() * 3 <= size);
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    const uint8_t *p = data + offset + 3 * k;
    FUZZ_CHECK(img.pixels[k] == (uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]));
  }
  pic::Image again;
  FUZZ_CHECK(pic::write_panel_bmp(scratch("out"), img, &error));
  FUZZ_CHECK(pic::read_panel_bmp(scratch("out"), &again, &error) && same(img, again));
}

void check_png() {
  pic::Image img;
  std::string error;
  if (!pic::read_png(scratch("in"), &img, &error)) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  FUZZ_CHECK(pic::is_valid(img));
  pic::Image again;
  FUZZ_CHECK(pic::write_png(scratch("out"), img, &error));
  FUZZ_CHECK(pic::read_png(scratch("out"), &again, &error) && same(img, again));
}

void check_frame(const uint8_t *data, size_t size) {
  FUZZ_CHECK(pic::frame_to_image(data, size).pixels.empty() == (size != pic::panel_frame_bytes));
  if (size < pic::panel_frame_bytes) return;
  const pic::Image img = pic::frame_to_image(data, pic::panel_frame_bytes);
  FUZZ_CHECK(img.width == pic::panel_width && img.height == pic::panel_height && pic::is_valid(img));
  // Its top bits again as its low ones: 0 stays 0, 63 becomes 255.
  const auto expand = [](uint8_t v) { return static_cast<uint32_t>((v & 63) << 2 | (v & 63) >> 4); };
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    const uint8_t *p = data + 3 * k;
    FUZZ_CHECK(img.pixels[k] == (expand(p[0]) << 16 | expand(p[1]) << 8 | expand(p[2])));
  }
  const pic::Image big = pic::magnify(img, 2);
  FUZZ_CHECK(big.width == 2 * img.width && big.height == 2 * img.height);
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      FUZZ_CHECK(big.pixels[static_cast<size_t>(y) * big.width + x] ==
                 img.pixels[static_cast<size_t>(y / 2) * img.width + x / 2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  write_file(scratch("in"), data, size);
  check_bmp(data, size);
  check_png();
  check_frame(data, size);
  return 0;
}
