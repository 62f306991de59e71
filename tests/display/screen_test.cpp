// Whole screens as the panel receives them: the start screen, the worked
// example of an input prompt, menus, the volume box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/ac_window.h"
#include "display/markup.h"
#include "platform/vdev_wire.h"
#include "sim/panel_bmp.h"
#include "tests/support/display_fixture.h"
#include "tests/support/server_fixture.h"

namespace {

using uitest::Box;
using uitest::Frame;
using uitest::ink_box;
using uitest::kBlack;
using uitest::kStartColour;
using uitest::kTitleColour;
using uitest::kWhite;
using uitest::SameFrame;

class ScreenTest : public uitest::PlainServerTest {
 protected:

  // Gives the foreground connection a screen, as the screen commands do.
  void set_screen(uiconn_rec *conn, int mode, const char *text, const char *input) {
    conn->mode = mode;
    free(conn->text);
    free(conn->input);
    conn->text = strdup(text);
    conn->input = input != nullptr ? strdup(input) : nullptr;
  }
  // Redraws and gives the frame the panel received.
  std::vector<uint8_t> refresh() {
    uint64_t before = root->panel().frame_count();
    uisvr_update_screen(ctx);
    EXPECT_EQ(root->panel().frame_count(), before + 1);
    return root->panel().frame();
  }
};

TEST_F(ScreenTest, AfterStartUpThePanelShowsTheStartPicture) {
  ASSERT_EQ(init_result, 0);
  Frame start;
  start.fill(0, 159, 0, 127, kStartColour);
  EXPECT_TRUE(SameFrame(root->panel().frame(), start));
  std::vector<sim::Request> r = root->panel().records();
  ASSERT_GE(r.size(), 6u);
  std::vector<uint32_t> requests;
  for (size_t k = 0; k < 6; ++k) requests.push_back(r[k].request);
  EXPECT_EQ(requests, (std::vector<uint32_t>{161, 8, 161, 8, 12, 0}));
  EXPECT_EQ(r[0].word(1), 127);  // the default window first
  EXPECT_EQ(r[2].word(1), 159);  // then each frame's own
  EXPECT_EQ(r[5].op, VDEV_OP_WRITE);
}

const char *kWorkedText = "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n";

TEST_F(ScreenTest, TheWorkedExampleBelowTheTitleBar) {
  auto client = connect();
  set_screen(ctx->fg_conn, MODE_INPUT, kWorkedText, "2001");
  ::testing::internal::CaptureStderr();
  std::vector<uint8_t> frame = refresh();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ac_window:oled_refresh:"), std::string::npos) << log;

  Frame expected;
  expected.fill(0, 159, 0, 127, kStartColour);
  expected.fill(0, 159, 0, 14, kBlack).text(44, 13, small_font, "OK      Back", kWhite);   // rows 3-13
  expected.fill(0, 159, 110, 127, kTitleColour).text(28, 127, middle_font, "Extension 305", kBlack);
  expected.text(28, 90, middle_font, "Enter number:", kBlack);  // rows 75-90, columns 28-131
  expected.text(56, 74, large_font, "2001", kBlack);            // rows 53-74, columns 56-103
  EXPECT_TRUE(SameFrame(frame, expected));

  // The same in frame-buffer rows: the ink of each area lies in its rows.
  EXPECT_EQ(ink_box(frame, 110, 127, kTitleColour).row0 >= 0, true);
  Box title = ink_box(frame, 110, 127, kTitleColour);
  EXPECT_GE(title.row0, 0);
  EXPECT_LE(title.row1, 15);
  EXPECT_GE(title.col0, 28);
  EXPECT_LE(title.col1, 131);
  Box prompt = ink_box(frame, 75, 90, kStartColour), input = ink_box(frame, 53, 74, kStartColour);
  EXPECT_GE(prompt.row0, 37);
  EXPECT_LE(prompt.row1, 52);
  EXPECT_GE(input.row0, 53);
  EXPECT_LE(input.row1, 74);
  EXPECT_GE(input.col0, 56);
  EXPECT_LE(input.col1, 103);
  Box band_text = ink_box(frame, 0, 14, kBlack);
  EXPECT_GE(band_text.row0, 114);
  EXPECT_LE(band_text.row1, 124);
}

TEST_F(ScreenTest, TheWorkedExampleFullScreenCoversTheTitleBar) {
  auto client = connect();
  set_screen(ctx->fg_conn, MODE_INPUT, kWorkedText, "2001");
  refresh();  // the title bar is on the panel now
  set_screen(ctx->fg_conn, MODE_INPUT_FULL, kWorkedText, "2001");
  std::vector<uint8_t> frame = refresh();
  Frame expected;
  expected.fill(0, 159, 0, 127, kStartColour);
  expected.fill(0, 159, 0, 14, kBlack).text(44, 13, small_font, "OK      Back", kWhite);
  expected.text(28, 102, middle_font, "Enter number:", kBlack);  // rows 87-102
  expected.text(56, 86, large_font, "2001", kBlack);             // rows 65-86
  EXPECT_TRUE(SameFrame(frame, expected));
}

TEST_F(ScreenTest, ABandWithoutNotifyLinesStaysAndTheDisplayStartsAboveIt) {
  auto client = connect();
  set_screen(ctx->fg_conn, MODE_TEXT, "notify\n<Sone\n<Stwo\ndisp\n<MA\n", nullptr);
  refresh();
  set_screen(ctx->fg_conn, MODE_TEXT, "disp\n<LHello\n", nullptr);
  std::vector<uint8_t> frame = refresh();
  // The band of two lines (28 rows) is untouched; the display area is rows
  // 28 to 109, 82 high: margin (82 - 22) / 3 = 20.
  Frame expected;
  expected.fill(0, 159, 0, 127, kStartColour).fill(0, 159, 0, 27, kBlack);
  // margin (28 - 22) / 3 = 2
  expected.text(71, 25, small_font, "one", kWhite).text(71, 14, small_font, "two", kWhite);
  expected.fill(0, 159, 110, 127, kTitleColour).text(28, 127, middle_font, "Extension 305", kBlack);
  expected.text(50, 89, large_font, "Hello", kBlack);
  EXPECT_TRUE(SameFrame(frame, expected));
}

TEST_F(ScreenTest, ATextThatIsNoScreenStillSendsTheFrame) {
  auto client = connect();
  std::vector<uint8_t> before = root->panel().frame();
  set_screen(ctx->fg_conn, MODE_TEXT, "hello\ndisp\n<MA\n", nullptr);
  EXPECT_EQ(refresh(), before);
}

TEST_F(ScreenTest, TheMenu) {
  auto client = connect();
  uint64_t frames = root->panel().frame_count();
  show_menu("<ZMenu\n<R1 Call\n2 Book", nullptr);
  EXPECT_EQ(root->panel().frame_count(), frames + 1);
  // The whole screen, 128 rows: margin (128 - 33) / 3 = 31.
  Frame expected;
  expected.fill(0, 159, 0, 127, kStartColour);
  expected.text(0, 96, small_font, "Menu", kBlack);
  expected.text(62, 85, small_font, "1 Call", kWhite, kBlack);
  expected.text(62, 74, small_font, "2 Book", kBlack);
  EXPECT_TRUE(SameFrame(root->panel().frame(), expected));
}

// Reverse lines wider than the screen: centred, they start left of it, and
// the cells cut by either edge show only their part on the screen, as whole
// cells and ink do inside.
TEST_F(ScreenTest, ReverseLinesCutByTheEdges) {
  auto client = connect();
  const std::string wide(30, 'W'), wider = "a" + std::string(34, '#') + "z";
  show_menu(("<R" + wide + "\n<R" + wider + "\n<RNarrow").c_str(), nullptr);
  // 180 and 216 pixels wide: from column -10 and -28; margin (128 - 33) / 3 = 31.
  Frame expected;
  expected.fill(0, 159, 0, 127, kStartColour);
  expected.text(-10, 96, small_font, wide, kWhite, kBlack);
  expected.text(-28, 85, small_font, wider, kWhite, kBlack);
  expected.text(62, 74, small_font, "Narrow", kWhite, kBlack);
  EXPECT_TRUE(SameFrame(root->panel().frame(), expected));
}

struct VolumeCase {
  const char *name;
  int level;
  int red_bars;
};

void PrintTo(const VolumeCase &c, std::ostream *os) { *os << c.name; }

class VolumeTest : public ScreenTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTest, TheBarsUpToTheLevelAreRed) {
  auto client = connect();
  set_show_vol_state(GetParam().level);
  ::testing::internal::CaptureStderr();
  std::vector<uint8_t> frame = refresh();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("oled_refresh(): show vol icon\n"), std::string::npos);
  Frame expected;
  expected.fill(0, 159, 0, 127, kStartColour).fill(44, 115, 48, 65, 0x654321);
  for (int i = 1; i <= 5; ++i) {
    int x = 46 + 14 * (i - 1);
    expected.fill(x, x + 11, 49, 64, i <= GetParam().red_bars ? 0xfc0000 : 0x00fc00);
  }
  EXPECT_TRUE(SameFrame(frame, expected));
}

INSTANTIATE_TEST_SUITE_P(Levels, VolumeTest,
                         ::testing::Values(VolumeCase{"Zero", 0, 0}, VolumeCase{"Three", 3, 3},
                                           VolumeCase{"Five", 5, 5}, VolumeCase{"Max", 255, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScreenTest, ClosingTheForegroundShowsTheNextOlderScreen) {
  auto a = connect();
  set_screen(ctx->fg_conn, MODE_TEXT_FULL, "disp\n<LA\n", nullptr);
  auto b = connect();
  set_screen(ctx->fg_conn, MODE_TEXT_FULL, "disp\n<LB\n", nullptr);
  refresh();
  uint64_t frames = root->panel().frame_count();
  b->close();
  step_until([&] { return root->panel().frame_count() == frames + 1; });
  Frame expected;
  expected.fill(0, 159, 0, 127, kStartColour).text(74, 127 - 35, large_font, "A", kBlack);
  EXPECT_TRUE(SameFrame(root->panel().frame(), expected));
}

// A picture file rewritten in place with its old size and time stamps, as
// `cp -p` or a reproducible firmware image leaves it: the next draw shows the
// new pixels, whatever the file system says about the file.
struct RewriteCase {
  const char *name;
  const char *file;
  int width, height;
  int x, y;     // a pixel of the picture that no text covers
  bool title;   // drawn with each screen; otherwise the background of 'W'
};

void PrintTo(const RewriteCase &c, std::ostream *os) { *os << c.name; }

class RewrittenPictureTest : public ScreenTest, public ::testing::WithParamInterface<RewriteCase> {
 protected:
  // Draws what shows the picture: a screen for the title bar, the wallpaper
  // command then a screen for the background.
  std::vector<uint8_t> draw(uitest::Client &client) {
    if (!GetParam().title) {
      client.send_frame('W', "");
      step_until([&] { return ctx->fg_conn->frame_head_got == 0 && pending_bytes() == 0; });
    }
    return refresh();
  }
  int pending_bytes() {
    int unread = 0;
    ioctl(ctx->fg_conn->fd, FIONREAD, &unread);
    return unread;
  }
};

TEST_P(RewrittenPictureTest, TheNextDrawShowsTheNewPixels) {
  const RewriteCase &c = GetParam();
  auto client = connect();
  set_screen(ctx->fg_conn, MODE_TEXT, "disp\n<LA\n", nullptr);
  const std::string path = root->file(std::string("/usr/etc/icon/") + c.file);
  constexpr uint32_t kOld = 0x408040, kNew = 0xc04080;
  sim::write_panel_bmp(path, c.width, c.height, std::vector<uint32_t>(c.width * c.height, kOld));
  struct stat before{};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  EXPECT_EQ(uitest::Frame(draw(*client)).at(c.x, c.y), kOld);
  EXPECT_EQ(uitest::Frame(draw(*client)).at(c.x, c.y), kOld);  // drawn again from the same bytes

  // Same inode, same size, the old access and modification times.
  sim::write_panel_bmp(path, c.width, c.height, std::vector<uint32_t>(c.width * c.height, kNew));
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after{};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  EXPECT_EQ(uitest::Frame(draw(*client)).at(c.x, c.y), kNew);
}

INSTANTIATE_TEST_SUITE_P(Pictures, RewrittenPictureTest,
                         ::testing::Values(RewriteCase{"Title", "title.bmp", 160, 18, 2, 125, true},
                                           RewriteCase{"Wallpaper", "wallpaper.bmp", 160, 128, 2, 20, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
