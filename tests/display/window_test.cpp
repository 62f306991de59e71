// Windows and the shadow frame buffer.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/window.h"
#include "platform/device.h"
#include "platform/vdev_wire.h"
#include "sim/device_root.h"
#include "tests/support/frame_check.h"

namespace {

using uitest::Frame;
using uitest::SameFrame;

// Checks how windows are painted into the shadow frame and how that frame reaches the panel. The
// drawing tests create a window, show or clear it, and compare a copy of the whole shadow frame
// with a Frame built by hand, so a stray write anywhere fails them too. The shadow frame is shared
// state that keeps its pixels after a window is destroyed; a test that draws twice clears it in
// between. The last tests open a virtual panel, call sync_fb and read back the requests it
// recorded.
std::vector<uint8_t> fb() { return std::vector<uint8_t>(shadow_frame(), shadow_frame() + FB_BYTES); }

struct ColourCase {
  colour c;
  uint8_t r, g, b;
};

TEST(WindowColourTest, ColoursBecomeSixBitComponents) {
  // Each component keeps the upper six bits of its byte: 0x654321 has the bytes 101, 67 and 33,
  // and a quarter of each, rounded down, is 25, 16 and 8.
  const ColourCase cases[] = {{0xffffff, 63, 63, 63}, {0xff0000, 63, 0, 0}, {0x00ff00, 0, 63, 0},
                              {0x654321, 25, 16, 8},  {0, 0, 0, 0},         {0x0000ff, 0, 0, 63}};
  for (const ColourCase &c : cases) {
    // Row 127 is the top of the screen and so the first row of the frame buffer, which puts this
    // single pixel in bytes 0 to 2.
    window *w = create_window(0, 127, 1, 1, c.c, 0, nullptr, "t", 0, 0);
    show_window(w);
    destroy_window(w);
    EXPECT_EQ(shadow_frame()[0], c.r) << std::hex << c.c;
    EXPECT_EQ(shadow_frame()[1], c.g) << std::hex << c.c;
    EXPECT_EQ(shadow_frame()[2], c.b) << std::hex << c.c;
  }
}

TEST(WindowTest, PixelsLandRowByRowFromTheTop) {
  window *w = create_window(10, 0, 2, 2, 0, 0, nullptr, "t", 0, 0);
  // The red bytes 4, 8, 12 and 16 become components 1, 2, 3 and 4, so swapped pixels cannot
  // compare equal.
  const colour p[4] = {0x040000, 0x080000, 0x0c0000, 0x100000};
  for (int k = 0; k < 4; ++k) window_set_pixel(w, k, p[k]);
  show_window(w);
  destroy_window(w);
  // Window row 0 is its top row (screen row 1, frame-buffer row 126).
  Frame expected;
  expected.fill(10, 10, 1, 1, 0x040000).fill(11, 11, 1, 1, 0x080000);
  expected.fill(10, 10, 0, 0, 0x0c0000).fill(11, 11, 0, 0, 0x100000);
  EXPECT_TRUE(SameFrame(fb(), expected));
}

// Whatever part of a window lies off the screen is clipped; nothing else of
// the frame changes and no row wraps into its neighbour.
struct ClipCase {
  const char *name;
  int x, y, w, h;
};

class WindowClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(WindowClipTest, OnlyTheVisiblePartIsWritten) {
  const ClipCase &c = GetParam();
  // Each byte is a multiple of four, so the reduction to six bits loses nothing.
  constexpr colour kInk = 0xfc8040;
  clear_shadow_fb();
  window *w = create_window(c.x, c.y, c.w, c.h, kInk, 0, nullptr, "t", 0, 0);
  show_window(w);
  Frame expected;
  expected.fill(c.x, c.x + c.w - 1, c.y, c.y + c.h - 1, kInk);  // Frame clips to the screen
  EXPECT_TRUE(SameFrame(fb(), expected)) << "show_window";

  // clear_window clips the same way.
  clear_shadow_fb();
  clear_window(w);
  EXPECT_TRUE(SameFrame(fb(), expected)) << "clear_window";
  destroy_window(w);
}

// The cases sit on both sides of each edge. Columns 150 to 160 lose just the last one, a window
// from column 160 shows nothing, columns -5 to 6 keep 0 to 6, rows 120 to 139 keep 120 to 127, and
// rows -6 to 3 keep 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowClipTest,
    ::testing::Values(ClipCase{"Inside", 20, 30, 40, 10}, ClipCase{"OneColumnPastTheRightEdge", 150, 30, 11, 5},
                      ClipCase{"StartingAtColumn160", 160, 30, 8, 5}, ClipCase{"PastTheLeftEdge", -5, 30, 12, 4},
                      ClipCase{"WhollyLeft", -20, 30, 12, 4}, ClipCase{"AboveTheTop", 10, 120, 12, 20},
                      ClipCase{"BelowTheBottom", 10, -6, 12, 10}, ClipCase{"LargerThanTheScreen", -10, -10, 200, 200}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WindowTest, RowsCountUpFromTheBottomOfThePanel) {
  clear_shadow_fb();
  window *w = create_window(0, 0, 160, 15, 0xffffff, 0, nullptr, "t", 0, 0);
  show_window(w);
  destroy_window(w);
  // The box is in frame-buffer rows, counted from the top: screen rows 14 to 0 become 127 - 14 =
  // 113 to 127.
  uitest::Box box = uitest::ink_box(fb(), 0, 127, 0);
  EXPECT_EQ(box, (uitest::Box{113, 127, 0, 159}));
}

struct InheritCase {
  const char *name;
  int inherit;
  bool with_parent;
  colour background;
  colour want;
};

TEST(WindowTest, NegativeColoursInheritFromTheParentOnlyWhenAsked) {
  window *parent = create_window(0, 0, 4, 4, 0, 0x123456, nullptr, "p", 0, 0);
  const InheritCase cases[] = {{"inherit", 1, true, -1, 0},
                               {"no inherit", 0, true, -1, -1},
                               {"no parent", 1, false, -1, -1},
                               {"own colour", 1, true, 0x00ff00, 0x00ff00}};
  for (const InheritCase &c : cases) {
    window *w = create_window(0, 0, 2, 2, c.background, -1, c.with_parent ? parent : nullptr, "w", c.inherit, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->background, c.want) << c.name;
    EXPECT_EQ(window_pixel(w, 3), shown_colour(c.want)) << c.name;  // filled with the resolved background
    // The foreground is passed as -1 in each case and is resolved apart from the background: the
    // "own colour" window keeps its green background but still takes the parent's foreground.
    EXPECT_EQ(w->foreground, c.inherit && c.with_parent ? 0x123456 : -1) << c.name;
    destroy_window(w);
  }
  destroy_window(parent);
}

class ClearWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = create_window(0, 0, 160, 128, COLOUR_NONE, COLOUR_NONE, nullptr, "root", 0, 0);
    set_root(root);
    // The column fills bits 2 to 9 and the row the bits from 10 up. After the cut to six bits the
    // colours repeat every 64 columns and 64 rows, far more than the window under test spans, so a
    // small shift in either direction shows.
    for (int k = 0; k < 160 * 128; ++k) window_set_pixel(root, k, (k % 160) << 2 | (k / 160) << 10);  // a gradient
  }
  void TearDown() override {
    destroy_window(root);
    // The root pointer is global, so it is reset here lest a later test reach the destroyed
    // window.
    set_root(nullptr);
  }
  window *root = nullptr;  // the background picture, as start-up sets it
};

TEST_F(ClearWindowTest, ATransparentWindowShowsWhiteButClearsToTheRootPicture) {
  window *w = create_window(30, 40, 20, 10, COLOUR_NONE, COLOUR_NONE, nullptr, "t", 0, 0);
  show_window(w);
  Frame white;
  white.fill(30, 49, 40, 49, 0xffffff);
  EXPECT_TRUE(SameFrame(fb(), white));

  clear_shadow_fb();
  clear_window(w);
  Frame expected;
  // Window pixels count from the top row while y counts from the bottom: column 30 of row 40 is
  // pixel 87 * 160 + 30 = 13950 of the root.
  for (int y = 40; y <= 49; ++y)
    for (int x = 30; x <= 49; ++x) expected.fill(x, x, y, y, window_pixel(root, (127 - y) * 160 + x));
  EXPECT_TRUE(SameFrame(fb(), expected));
  destroy_window(w);
}

TEST_F(ClearWindowTest, AWindowWithItsOwnPictureClearsToItTheSameWayUp) {
  window *w = create_window(0, 100, 4, 3, COLOUR_NONE, 0, nullptr, "t", 0, 1);
  // Red components 1 to 12 in reading order, so a picture cleared upside down or mirrored would
  // differ from the one shown.
  for (int k = 0; k < 12; ++k) window_set_pixel(w, k, (k + 1) << 18);
  show_window(w);
  std::vector<uint8_t> shown = fb();
  clear_shadow_fb();
  clear_window(w);
  EXPECT_EQ(fb(), shown);
  destroy_window(w);
}

TEST_F(ClearWindowTest, APlainBackgroundClearsToItsColour) {
  window *w = create_window(5, 5, 3, 3, 0x654321, 0, nullptr, "t", 0, 0);
  // If clear_window copied the window's pixels, this one would leave a white dot at column 5, row
  // 7.
  window_set_pixel(w, 0, 0xffffff);  // not what clear_window paints
  clear_window(w);
  Frame expected;
  expected.fill(5, 7, 5, 7, 0x654321);
  EXPECT_TRUE(SameFrame(fb(), expected));
  destroy_window(w);
}

// The frame's requests, on the virtual panel.
class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_dev = std::make_unique<sim::DeviceRoot>();
    ASSERT_GE(open_oled(), 0);
  }
  // The descriptor is closed while the device root still exists; root_dev goes only with the
  // fixture.
  void TearDown() override { dev_close(get_oled_fd()); }
  sim::VirtualPanel &panel() { return root_dev->panel(); }
  std::unique_ptr<sim::DeviceRoot> root_dev;
};

TEST_F(SyncTest, AFrameIsPrecededByItsRequestsAndSentWhole) {
  // The two marks are bytes 0 and 61439 of the 128 * 480 = 61440, so a write cut short at either
  // end is noticed.
  fb_row(SCREEN_HEIGHT - 1)[0] = 63;             // the frame's first byte
  fb_row(0)[3 * SCREEN_WIDTH - 1] = 7;            // and its last
  sync_fb();
  std::vector<sim::Request> r = panel().records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].op, VDEV_OP_IOCTL_PTR);
  EXPECT_EQ(r[0].request, 161u);
  EXPECT_EQ(r[0].payload.size(), 16u);
  EXPECT_EQ((std::vector<int>{r[0].word(0), r[0].word(1), r[0].word(2), r[0].word(3)}),
            (std::vector<int>{0, 159, 0, 127}));
  EXPECT_EQ(r[1].op, VDEV_OP_IOCTL_PTR);
  EXPECT_EQ(r[1].request, 8u);
  EXPECT_EQ(r[1].payload.size(), 4u);
  EXPECT_EQ(r[1].word(0), 0);
  EXPECT_EQ(r[2].op, VDEV_OP_IOCTL_VALUE);
  EXPECT_EQ(r[2].request, 12u);
  EXPECT_EQ(r[2].word(0), 1);
  EXPECT_EQ(r[3].op, VDEV_OP_WRITE);
  EXPECT_EQ(r[3].payload, fb());
  EXPECT_EQ(panel().frame(), fb());
}

TEST_F(SyncTest, TheDefaultWindowGoesInTheOtherOrder) {
  EXPECT_EQ(set_oled_default(get_oled_fd()), 0);
  std::vector<sim::Request> r = panel().records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].request, 161u);
  // The two ranges are swapped compared with the area sync_fb sends, 0 to 159 and then 0 to 127.
  EXPECT_EQ((std::vector<int>{r[0].word(0), r[0].word(1), r[0].word(2), r[0].word(3)}),
            (std::vector<int>{0, 127, 0, 159}));
  EXPECT_EQ(r[1].request, 8u);
  EXPECT_EQ(r[1].word(0), 0);
}

struct SyncFailure {
  const char *name;
  uint32_t op, request;
  const char *message;
};

class SyncFailureTest : public SyncTest, public ::testing::WithParamInterface<SyncFailure> {};

TEST_P(SyncFailureTest, IsPrintedOnceAndTheFrameIsStillSentNextTime) {
  const SyncFailure &c = GetParam();
  fb_row(SCREEN_HEIGHT - 1)[100] = 42;
  std::vector<uint8_t> before = fb();
  // The failure hits one request only, so the second sync_fb below goes through without the test
  // resetting anything.
  panel().fail(c.op, c.request, EIO);
  ::testing::internal::CaptureStderr();
  sync_fb();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
  EXPECT_EQ(panel().count(), 4u);  // every step is attempted
  EXPECT_EQ(fb(), before);
  sync_fb();
  EXPECT_EQ(panel().frame(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SyncFailureTest,
    ::testing::Values(SyncFailure{"Area", VDEV_OP_IOCTL_PTR, 161, ""},
                      SyncFailure{"StartLine", VDEV_OP_IOCTL_PTR, 8, "ioctl Input/output error\n"},
                      SyncFailure{"FrameMode", VDEV_OP_IOCTL_VALUE, 12, "ioctl Input/output error\n"},
                      SyncFailure{"Write", VDEV_OP_WRITE, 0, "write oled failed: Input/output error\n"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
