// Fonts and the drawing of line lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/text_lines.h"
#include "tests/support/frame_check.h"

namespace {

using uitest::Frame;
using uitest::SameFrame;

constexpr uint32_t kRoot = 0x4080c0;

std::vector<uint8_t> fb() { return std::vector<uint8_t>(shadow_frame(), shadow_frame() + FB_BYTES); }

TEST(FontTest, TheThreeFontsAndTheirGlyphs) {
  EXPECT_STREQ(small_font->name, "ProFont6x11");
  EXPECT_STREQ(middle_font->name, "SUN8x16");
  EXPECT_STREQ(large_font->name, "SUN12x22");
  auto row_blank = [](const font_info *f, unsigned char c, int row) {
    for (int j = 0; j < f->width; ++j)
      if (glyph_bit(f, c, row, j)) return false;
    return true;
  };
  // 'A' of the small font: top row and bottom three rows blank, ink between.
  EXPECT_TRUE(row_blank(small_font, 'A', 0));
  for (int row = 8; row < 11; ++row) EXPECT_TRUE(row_blank(small_font, 'A', row)) << row;
  EXPECT_FALSE(row_blank(small_font, 'A', 4));
  // 'g' of the middle font reaches down to its fifteenth row.
  EXPECT_FALSE(row_blank(middle_font, 'g', 14));
  // The large font's second byte carries the right four columns.
  bool right_half = false;
  for (int row = 0; row < 22; ++row)
    for (int j = 8; j < 12; ++j) right_half = right_half || glyph_bit(large_font, 'M', row, j);
  EXPECT_TRUE(right_half);
}

class LinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = create_window(0, 0, 160, 128, COLOUR_NONE, COLOUR_NONE, nullptr, "root", 0, 0);
    set_root(root);
    for (int k = 0; k < 160 * 128; ++k) window_set_pixel(root, k, kRoot);
    clear_window(root);
    clear_lines(lines);
  }
  void TearDown() override {
    destroy_window(root);
    set_root(nullptr);
  }
  void set(int k, const char *text, const font_info *font, int align_left = 0, int attr = 0) {
    strcpy(lines[k].text, text);
    lines[k].length = static_cast<int32_t>(strlen(text));
    lines[k].font = font;
    lines[k].align_left = align_left;
    lines[k].attr = attr;
  }
  text_line lines[LINE_LIST];
  window *root = nullptr;  // the background picture, as start-up sets it
};

TEST_F(LinesTest, AnEmptyListOnlyRepaintsTheArea) {
  window *area = create_window(0, 0, 160, 15, 0, 0xffffff, root, "notify", 0, 0);
  draw_lines(lines, area);
  destroy_window(area);
  Frame expected;
  expected.fill(0, 159, 0, 127, kRoot).fill(0, 159, 0, 14, 0);
  EXPECT_TRUE(SameFrame(fb(), expected));
}

TEST_F(LinesTest, AThirdOfTheFreeHeightGoesAboveTheLines) {
  // Three lines of the middle font in 95 rows: margin (95 - 48) / 3 = 15.
  window *area = create_window(0, 15, 160, 95, COLOUR_NONE, 0, root, "disp", 0, 0);
  set(0, "one", middle_font);
  set(1, "two", middle_font);
  set(2, "three", middle_font);
  draw_lines(lines, area);
  destroy_window(area);
  Frame expected;
  expected.fill(0, 159, 0, 127, kRoot);
  expected.text(68, 109 - 15, middle_font, "one", 0).text(68, 78, middle_font, "two", 0);
  expected.text(60, 62, middle_font, "three", 0);
  EXPECT_TRUE(SameFrame(fb(), expected));
}

TEST_F(LinesTest, AlignmentAndReverseVideo) {
  // An area that does not start at column 0: a left-aligned line still does.
  window *area = create_window(20, 0, 120, 60, COLOUR_NONE, 0, root, "disp", 0, 0);
  set(0, "Menu", small_font, 1, 0);
  set(1, "1 Call", small_font, 0, 1);
  set(2, "2 Book", small_font, 0, 2);
  draw_lines(lines, area);
  destroy_window(area);
  // margin (60 - 33) / 3 = 9: tops at rows 50, 39, 28; centred at 20 + (120 - 36) / 2 = 62.
  Frame expected;
  expected.fill(0, 159, 0, 127, kRoot);
  expected.text(0, 50, small_font, "Menu", 0);
  expected.text(62, 39, small_font, "1 Call", 0xffffff, 0);  // white on black cells, and only those
  expected.text(62, 28, small_font, "2 Book", 0);
  EXPECT_TRUE(SameFrame(fb(), expected));
}

TEST_F(LinesTest, AListEndsAtItsFirstEmptyEntry) {
  window *area = create_window(0, 0, 160, 128, COLOUR_NONE, 0, root, "disp", 0, 0);
  for (int k = 0; k < LINE_MAX_LINES; ++k) set(k, std::string(1, static_cast<char>('A' + k)).c_str(), small_font);
  draw_lines(lines, area);  // seven lines: margin (128 - 77) / 3 = 17
  Frame seven;
  seven.fill(0, 159, 0, 127, kRoot);
  for (int k = 0; k < 7; ++k) seven.text(77, 127 - 17 - 11 * k, small_font, std::string(1, 'A' + k), 0);
  EXPECT_TRUE(SameFrame(fb(), seven));

  lines[1].length = 0;  // hides every entry after it
  draw_lines(lines, area);
  destroy_window(area);
  Frame one;
  one.fill(0, 159, 0, 127, kRoot).text(77, 127 - 39, small_font, "A", 0);
  EXPECT_TRUE(SameFrame(fb(), one));
}

TEST_F(LinesTest, TextOverAPictureTakesItsBackgroundFromThePicture) {
  window *title = create_window(0, 110, 160, 18, COLOUR_NONE, 0, nullptr, "title", 0, 1);
  for (int k = 0; k < 160 * 18; ++k) window_set_pixel(title, k, (k % 160) << 2);
  set(0, "Hi", middle_font);
  draw_lines_in_window(lines, title);
  Frame expected;
  expected.fill(0, 159, 0, 127, kRoot);
  for (int y = 110; y < 128; ++y)
    for (int x = 0; x < 160; ++x) expected.fill(x, x, y, y, (x << 2) & 0xfc);
  expected.text(72, 127, middle_font, "Hi", 0);  // margin (18 - 16) / 3 = 0
  EXPECT_TRUE(SameFrame(fb(), expected));
  destroy_window(title);
}

TEST_F(LinesTest, ASetBitTakesTheCellsForegroundEvenWhenTransparent) {
  window *cell = create_window(0, 0, 8, 16, COLOUR_NONE, COLOUR_NONE, nullptr, "font", 0, 0);
  font2window('A', cell, root, middle_font);
  int set_bits = 0;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 8; ++j) {
      colour want = glyph_bit(middle_font, 'A', i, j) ? COLOUR_NONE : static_cast<colour>(kRoot);
      set_bits += glyph_bit(middle_font, 'A', i, j);
      EXPECT_EQ(window_pixel(cell, i * 8 + j), shown_colour(want)) << i << "," << j;
    }
  EXPECT_GT(set_bits, 0);
  destroy_window(cell);
}

// A transparent cell at column 40, rows 110-125, over a picture whose every
// pixel differs: each background pixel of the cell is the picture's own at
// its place (picture column 40 + j, row 2 + i from the picture's top).
TEST_F(LinesTest, ATransparentCellTakesEachPixelFromItsPlaceInThePicture) {
  auto pattern = [](int col, int row) {
    return static_cast<colour>(((col % 64) * 4) << 16 | (row * 4) << 8 | (col / 64) * 4);
  };
  window *picture = create_window(0, 110, 160, 18, COLOUR_NONE, 0, nullptr, "title", 0, 1);
  for (int k = 0; k < 160 * 18; ++k) window_set_pixel(picture, k, pattern(k % 160, k / 160));
  window *cell = create_window(40, 110, 8, 16, COLOUR_NONE, COLOUR_NONE, nullptr, "font", 0, 0);
  font2window('A', cell, picture, middle_font);
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 8; ++j) {
      colour want = glyph_bit(middle_font, 'A', i, j) ? COLOUR_NONE : pattern(40 + j, 2 + i);
      EXPECT_EQ(window_pixel(cell, i * 8 + j), shown_colour(want)) << i << "," << j;
    }
  destroy_window(cell);
  destroy_window(picture);
}

TEST_F(LinesTest, LinesWiderOrTallerThanTheirAreaAreClippedToTheScreen) {
  window *area = create_window(0, 0, 160, 30, COLOUR_NONE, 0, root, "disp", 0, 0);
  std::string wide(40, 'W');  // 40 x 12 = 480 columns, centred at -160
  set(0, wide.c_str(), large_font);
  set(1, wide.c_str(), large_font, 1);  // runs far past column 159
  set(2, "low", large_font);              // below the bottom of the screen
  draw_lines(lines, area);                // the sanitizers watch every write
  destroy_window(area);
  Frame expected;
  expected.fill(0, 159, 0, 127, kRoot);
  int top = 29 - (30 - 66) / 3;  // margin -12: the first line starts above the area
  expected.text(-160, top, large_font, wide, 0).text(0, top - 22, large_font, wide, 0);
  expected.text(62, top - 44, large_font, "low", 0);
  EXPECT_TRUE(SameFrame(fb(), expected));
}

}  // namespace
