// Checking frames pixel for pixel: an expected frame is built from the
// geometry a screen must have (areas filled with plain colours, text at
// given positions) and compared with what the panel received.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/fonts.h"

namespace uitest {

constexpr int kWidth = 160;
constexpr int kHeight = 128;

// A frame in the panel's format, addressed in screen coordinates (y from the
// bottom).
class Frame {
 public:
  Frame() : bytes_(kWidth * kHeight * 3, 0) {}
  explicit Frame(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Fills columns x0..x1 and screen rows y0..y1 (inclusive) with a colour
  // 0x00RRGGBB.
  Frame &fill(int x0, int x1, int y0, int y1, uint32_t rgb);
  // Draws `text` in `font` with its cells' top row at screen row `top` and
  // the first cell at column `x`: set bits in `ink`, the rest of each cell
  // in `cell` when given (otherwise left as it is).
  Frame &text(int x, int top, const font_info *font, const std::string &text, uint32_t ink, int64_t cell = -1);

  const std::vector<uint8_t> &bytes() const { return bytes_; }
  // The pixel as 0x00RRGGBB of its 6-bit components (each shifted up by 2).
  uint32_t at(int x, int y) const;

 private:
  void put(int x, int y, uint32_t rgb);
  std::vector<uint8_t> bytes_;
};

// Pixel-exact comparison; the failure names the first differing pixel and how
// many differ, and writes both frames as raw files beside the test output.
::testing::AssertionResult SameFrame(const std::vector<uint8_t> &actual, const Frame &expected);

// The bounding box, in frame-buffer rows (0 at the top) and columns, of the
// pixels of screen rows y0..y1 that differ from `background`; rows -1 when
// there are none.
struct Box {
  int row0 = -1, row1 = -1, col0 = -1, col1 = -1;
  bool operator==(const Box &) const = default;
};
Box ink_box(const std::vector<uint8_t> &frame, int y0, int y1, uint32_t background);
void PrintTo(const Box &b, std::ostream *os);

}  // namespace uitest
