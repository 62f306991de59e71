/*
 * Draws expected frames pixel by pixel and compares them with received ones. Filling and text both
 * go through put, which clips at the edges, turns screen rows into buffer rows and cuts colours to
 * six bits a channel. SameFrame then compares the raw bytes, while ink_box finds where something
 * was drawn on a plain background.
 */
#include "tests/support/frame_check.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>

namespace uitest {

void Frame::put(int x, int y, uint32_t rgb) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  // Screen row 0 is at the bottom but the buffer starts at the top: y = 127 gives buffer row 0 and
  // y = 0 gives row 127, so (5, 126) is at byte 3 * (5 + 160) = 495.
  uint8_t *p = bytes_.data() + 3 * (x + kWidth * (kHeight - 1 - y));
  p[0] = (rgb >> 18) & 0x3f;
  p[1] = (rgb >> 10) & 0x3f;
  p[2] = (rgb >> 2) & 0x3f;
}

// There is no clipping here as there is in put, so x and y must lie within the frame.
uint32_t Frame::at(int x, int y) const {
  const uint8_t *p = bytes_.data() + 3 * (x + kWidth * (kHeight - 1 - y));
  return (p[0] << 18) | (p[1] << 10) | (p[2] << 2);
}

Frame &Frame::fill(int x0, int x1, int y0, int y1, uint32_t rgb) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) put(x, y, rgb);
  return *this;
}

// The cell colour is wider than 32 bits so that -1 can mean none while 0 remains black.
Frame &Frame::text(int x, int top, const font_info *font, const std::string &text, uint32_t ink, int64_t cell) {
  for (unsigned char c : text) {
    for (int i = 0; i < font->height; ++i)
      for (int j = 0; j < font->width; ++j) {
        if (glyph_bit(font, c, i, j))
          put(x + j, top - i, ink);
        else if (cell >= 0)
          put(x + j, top - i, static_cast<uint32_t>(cell));
      }
    x += font->width;
  }
  return *this;
}

::testing::AssertionResult SameFrame(const std::vector<uint8_t> &actual, const Frame &expected) {
  if (actual.size() != expected.bytes().size())
    return ::testing::AssertionFailure() << "frame of " << actual.size() << " bytes";
  int differ = 0, first = -1;
  for (size_t k = 0; k < actual.size(); k += 3)
    if (actual[k] != expected.bytes()[k] || actual[k + 1] != expected.bytes()[k + 1] ||
        actual[k + 2] != expected.bytes()[k + 2]) {
      if (first < 0) first = static_cast<int>(k / 3);
      ++differ;
    }
  if (differ == 0) return ::testing::AssertionSuccess();
  int x = first % kWidth, row = first / kWidth;
  const uint8_t *a = actual.data() + 3 * first;
  const uint8_t *e = expected.bytes().data() + 3 * first;
  std::string where;
  if (const char *dir = getenv("UISVR_TEST_OUTPUT")) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string base = std::string(dir) + "/" + info->test_suite_name() + "." + info->name();
    // Names of parameterised tests contain slashes, which would be taken as folders; those in the
    // directory itself must stay.
    for (char &ch : base)
      if (ch == '/' && &ch > base.c_str() + std::string(dir).size()) ch = '_';
    std::ofstream(base + ".actual.frame", std::ios::binary)
        .write(reinterpret_cast<const char *>(actual.data()), actual.size());
    std::ofstream(base + ".expected.frame", std::ios::binary)
        .write(reinterpret_cast<const char *>(expected.bytes().data()), expected.bytes().size());
    where = "; frames written to " + base + ".{actual,expected}.frame";
  }
  return ::testing::AssertionFailure() << differ << " pixels differ; the first at column " << x << ", screen row "
                                       << (kHeight - 1 - row) << " (frame-buffer row " << row << "): got ("
                                       << int(a[0]) << "," << int(a[1]) << "," << int(a[2]) << "), want ("
                                       << int(e[0]) << "," << int(e[1]) << "," << int(e[2]) << ")" << where;
}

Box ink_box(const std::vector<uint8_t> &frame, int y0, int y1, uint32_t background) {
  Frame f(frame);
  Box b;
  // Pixels read back through at have lost their low two bits, so the background must lose them
  // too: 0xffffff becomes 0xfcfcfc.
  uint32_t bg = background & 0xfcfcfc;
  // Rows are visited from the top of the screen down, so the first hit fixes row0 and the last one
  // leaves row1.
  for (int y = y1; y >= y0; --y)
    for (int x = 0; x < kWidth; ++x) {
      if (f.at(x, y) == bg) continue;
      int row = kHeight - 1 - y;
      if (b.row0 < 0) b.row0 = row;
      b.row1 = row;
      if (b.col0 < 0 || x < b.col0) b.col0 = x;
      if (x > b.col1) b.col1 = x;
    }
  return b;
}

void PrintTo(const Box &b, std::ostream *os) {
  *os << "rows " << b.row0 << ".." << b.row1 << ", columns " << b.col0 << ".." << b.col1;
}

}  // namespace uitest
