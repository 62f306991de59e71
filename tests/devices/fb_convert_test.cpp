// The frame in a frame buffer's formats: components, depths, scale and
// centring, dimmed colours, and rows written only when they changed.
#include "board/fb_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board.h"

namespace {

constexpr size_t kRow = 3 * FRAME_WIDTH;

// A frame buffer's memory, filled with a mark so that what is not written
// shows.
struct Device {
  fb_format format;
  std::vector<uint8_t> memory;
  explicit Device(const fb_format &f) : format(f), memory(static_cast<size_t>(f.line_length) * f.yres, 0xAA) {}
  uint32_t pixel(uint32_t x, uint32_t y) const {
    const uint8_t *p = memory.data() + static_cast<size_t>(y) * format.line_length + x * (format.bits_per_pixel / 8);
    if (format.bits_per_pixel == 16) return p[0] | p[1] << 8;
    if (format.bits_per_pixel == 24) return p[0] | p[1] << 8 | p[2] << 16;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
};

fb_format xrgb8888(uint32_t w = 160, uint32_t h = 128) { return {w, h, w * 4, 32, {16, 8}, {8, 8}, {0, 8}}; }
fb_format xbgr8888() { return {160, 128, 640, 32, {0, 8}, {8, 8}, {16, 8}}; }
fb_format rgb565() { return {160, 128, 320, 16, {11, 5}, {5, 6}, {0, 5}}; }
fb_format bgr565() { return {160, 128, 320, 16, {0, 5}, {5, 6}, {11, 5}}; }
fb_format rgb888() { return {160, 128, 480, 24, {16, 8}, {8, 8}, {0, 8}}; }

std::vector<uint8_t> frame_of(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> f(FRAME_BYTES);
  for (size_t k = 0; k < f.size(); k += 3) {
    f[k] = r;
    f[k + 1] = g;
    f[k + 2] = b;
  }
  return f;
}

void set(std::vector<uint8_t> &f, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t *p = f.data() + kRow * y + 3 * x;
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

// The device pixel of one frame colour, in each format, worked out by hand:
// 63 -> 8 bits 255, 5 bits 31; 1 -> 8 bits 4, 5 bits 0; 40 -> 8 bits 162
// (40 << 2 | 40 >> 4 = 160 | 2), 5 bits 20.
struct FormatCase {
  const char *name;
  fb_format format;
  uint8_t r, g, b;
  uint32_t want;
};

TEST(FbConvertTest, EachFormatPlacesAndWidensTheComponents) {
  const FormatCase cases[] = {
      {"XRGB8888", xrgb8888(), 63, 1, 40, 0x00ff04a2},
      {"XBGR8888", xbgr8888(), 63, 1, 40, 0x00a204ff},
      {"RGB888", rgb888(), 63, 1, 40, 0xff04a2},
      {"RGB565", rgb565(), 63, 1, 40, 31u << 11 | 1u << 5 | 20u},
      {"BGR565", bgr565(), 63, 1, 40, 20u << 11 | 1u << 5 | 31u},
      {"RGB565 white", rgb565(), 63, 63, 63, 0xffff},
      {"XRGB8888 grey 32", xrgb8888(), 32, 32, 32, 0x00828282},
  };
  for (const FormatCase &c : cases) {
    SCOPED_TRACE(c.name);
    fb_plan plan;
    ASSERT_EQ(fb_make_plan(c.format, false, &plan), nullptr);
    Device dev(c.format);
    std::vector<uint8_t> f = frame_of(c.r, c.g, c.b);
    EXPECT_EQ(fb_convert(plan, f.data(), nullptr, dev.memory.data()),
              static_cast<size_t>(FRAME_HEIGHT) * FRAME_WIDTH * (c.format.bits_per_pixel / 8));
    EXPECT_EQ(dev.pixel(0, 0), c.want);
    EXPECT_EQ(dev.pixel(159, 127), c.want);
  }
}

TEST(FbConvertTest, RowZeroIsTheTopAndColumnsKeepTheirOrder) {
  fb_plan plan;
  ASSERT_EQ(fb_make_plan(xrgb8888(), false, &plan), nullptr);
  Device dev(xrgb8888());
  std::vector<uint8_t> f = frame_of(0, 0, 0);
  set(f, 0, 0, 63, 0, 0);      // top left: red
  set(f, 159, 0, 0, 63, 0);    // top right: green
  set(f, 0, 127, 0, 0, 63);    // bottom left: blue
  fb_convert(plan, f.data(), nullptr, dev.memory.data());
  EXPECT_EQ(dev.pixel(0, 0), 0xff0000u);
  EXPECT_EQ(dev.pixel(159, 0), 0x00ff00u);
  EXPECT_EQ(dev.pixel(0, 127), 0x0000ffu);
  EXPECT_EQ(dev.pixel(1, 0), 0u);
}

// A 400 x 300 panel: scale 2 (400 / 160 and 300 / 128 both give 2), the
// frame's 320 x 256 pixels from (40, 22); lines padded to 1700 bytes.
TEST(FbConvertTest, ALargerPanelShowsTheFrameAtTheLargestWholeScaleCentred) {
  fb_format format = xrgb8888(400, 300);
  format.line_length = 1700;
  fb_plan plan;
  ASSERT_EQ(fb_make_plan(format, false, &plan), nullptr);
  EXPECT_EQ(plan.scale, 2u);
  EXPECT_EQ(plan.left, 40u);
  EXPECT_EQ(plan.top, 22u);
  Device dev(format);
  std::vector<uint8_t> f = frame_of(0, 0, 0);
  set(f, 0, 0, 63, 63, 63);
  set(f, 159, 127, 63, 0, 0);
  uint32_t rows = 0;
  EXPECT_EQ(fb_convert(plan, f.data(), nullptr, dev.memory.data(), &rows), 256u * 320 * 4);
  EXPECT_EQ(rows, 256u);
  for (uint32_t y : {22u, 23u})
    for (uint32_t x : {40u, 41u}) EXPECT_EQ(dev.pixel(x, y), 0xffffffu) << x << "," << y;
  EXPECT_EQ(dev.pixel(42, 22), 0u);
  for (uint32_t y : {276u, 277u})
    for (uint32_t x : {358u, 359u}) EXPECT_EQ(dev.pixel(x, y), 0xff0000u) << x << "," << y;
  // Nothing outside the frame's place is touched (the mark stays).
  EXPECT_EQ(dev.pixel(39, 22), 0xaaaaaaaau);
  EXPECT_EQ(dev.pixel(360, 277), 0xaaaaaaaau);
  EXPECT_EQ(dev.pixel(40, 21), 0xaaaaaaaau);
  EXPECT_EQ(dev.pixel(40, 278), 0xaaaaaaaau);
  EXPECT_EQ(dev.memory[1600], 0xaa);  // the padding of line 0
}

TEST(FbConvertTest, DimmedColoursAreHalvedBeforeTheyAreWidened) {
  fb_plan plan;
  ASSERT_EQ(fb_make_plan(xrgb8888(), true, &plan), nullptr);
  Device dev(xrgb8888());
  std::vector<uint8_t> f = frame_of(63, 2, 0);  // 63 -> 31 -> 125; 2 -> 1 -> 4
  fb_convert(plan, f.data(), nullptr, dev.memory.data());
  EXPECT_EQ(dev.pixel(80, 64), 0x7d0400u);
  ASSERT_EQ(fb_make_plan(rgb565(), true, &plan), nullptr);
  Device small(rgb565());
  fb_convert(plan, f.data(), nullptr, small.memory.data());  // 31 -> 15 in 5 bits; 1 in 6
  EXPECT_EQ(small.pixel(80, 64), 15u << 11 | 1u << 5);
}

TEST(FbConvertTest, OnlyTheRowsThatChangedAreWritten) {
  fb_format format = xrgb8888(320, 256);  // scale 2: a frame row is two lines
  fb_plan plan;
  ASSERT_EQ(fb_make_plan(format, false, &plan), nullptr);
  Device dev(format);
  std::vector<uint8_t> before = frame_of(10, 10, 10), after = before;
  set(after, 7, 5, 63, 63, 63);
  set(after, 0, 127, 0, 0, 0);
  uint32_t rows = 0;
  EXPECT_EQ(fb_convert(plan, after.data(), before.data(), dev.memory.data(), &rows), 2u * 2 * 320 * 4);
  EXPECT_EQ(rows, 4u);
  EXPECT_EQ(dev.pixel(14, 10), 0xffffffu);
  EXPECT_EQ(dev.pixel(15, 11), 0xffffffu);
  EXPECT_EQ(dev.pixel(0, 10), 0x282828u);  // the rest of a changed row is written too
  EXPECT_EQ(dev.pixel(0, 254), 0u);
  EXPECT_EQ(dev.pixel(0, 9), 0xaaaaaaaau);  // an unchanged row is not
  EXPECT_EQ(dev.pixel(0, 12), 0xaaaaaaaau);
  EXPECT_EQ(fb_convert(plan, after.data(), after.data(), dev.memory.data(), &rows), 0u);
  EXPECT_EQ(rows, 0u);
}

TEST(FbConvertTest, FormatsThatCannotShowTheFrameAreRefused) {
  struct Bad {
    const char *name;
    fb_format format;
  };
  fb_format narrow = xrgb8888(159, 128), short_ = xrgb8888(160, 127), depth8 = xrgb8888(), outside = rgb565(),
            short_lines = xrgb8888(), zero = rgb565();
  depth8.bits_per_pixel = 8;
  depth8.line_length = 160;
  outside.red.offset = 12;  // 12 + 5 bits: past 16
  short_lines.line_length = 636;
  zero.green.length = 0;
  const Bad cases[] = {{"narrow", narrow}, {"short", short_}, {"8 bits", depth8},
                       {"outside", outside}, {"short lines", short_lines}, {"no green", zero}};
  for (const Bad &c : cases) {
    fb_plan plan;
    EXPECT_NE(fb_make_plan(c.format, false, &plan), nullptr) << c.name;
  }
}

}  // namespace
