// Screens with the default artwork, against their golden frames and against
// the same screens composed from the artwork and the glyph tables
// (tests/support/compose.h): one row per golden file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "display/ac_window.h"
#include "display/bmp.h"
#include "display/markup.h"
#include "display/window.h"
#include "tests/support/compose.h"
#include "tests/support/golden.h"
#include "tests/support/server_fixture.h"
#include "tools/picture.h"

namespace {

using uitest::artwork;
using uitest::Frame;
using uitest::key_band;
using uitest::paste;
using uitest::title_bar;
using uitest::wallpaper_screen;

constexpr uint32_t kInk = 0;
constexpr uint32_t kPaper = 0xffffff;

// The steps that bring a screen up on a started server with a client.
struct Steps {
  // A client's first step: the wallpaper as the background picture.
  static void wallpaper() { load_image_to_window("/usr/etc/icon/wallpaper.bmp", get_root()); }
  static void show(uisvr_ctx *ctx, int mode, const char *text, const char *input) {
    uiconn_rec *conn = ctx->fg_conn;
    conn->mode = mode;
    free(conn->text);
    free(conn->input);
    conn->text = strdup(text);
    conn->input = input != nullptr ? strdup(input) : nullptr;
    uisvr_update_screen(ctx);
  }
};

struct GoldenCase {
  const char *name;                        // tests/golden/NAME.png
  std::function<void(uisvr_ctx *)> keys;   // what the client does; null: nothing, not even connect
  std::function<Frame()> composed;         // the frame it must give
};

void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }

class GoldenTest : public uitest::ServerTest, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o;
    o.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}};
    o.pictures_from = uitest::default_artwork_dir();
    return o;
  }
};

TEST_P(GoldenTest, Screen) {
  const GoldenCase &c = GetParam();
  std::unique_ptr<uitest::Client> client;
  set_show_vol_state(-1);  // the volume box is the display's state, kept from an earlier case
  if (c.keys) {
    client = connect();
    Steps::wallpaper();
    c.keys(ctx);
  }
  EXPECT_TRUE(uitest::MatchesGolden(root->panel().frame(), c.name, c.composed()));
}

const char *kWorked = "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n";

// A line of black text: its first column, its top row, its font.
struct Line {
  int x, top;
  const font_info *font;
  const char *text;
};

// The wallpaper, the title bar when `title`, a key band when `keys` is not
// null (its text from column band_x), and the lines.
Frame screen(bool title, int band_x, const char *keys, std::initializer_list<Line> lines) {
  Frame f = wallpaper_screen();
  if (title) title_bar(f);
  if (keys != nullptr) key_band(f, band_x, keys);
  for (const Line &l : lines) f.text(l.x, l.top, l.font, l.text, kInk);
  return f;
}

// The worked example below the title bar: the prompt in the middle font
// (rows 75-90), the number in the large one (rows 53-74).
Frame worked_input() {
  return screen(true, 44, "OK      Back", {{28, 90, middle_font, "Enter number:"}, {56, 74, large_font, "2001"}});
}

const GoldenCase kGoldens[] = {
    {"start", nullptr,
     [] {
       Frame f;
       return paste(f, 0, 127, artwork("startup"));
     }},
    {"input", [](uisvr_ctx *ctx) { Steps::show(ctx, MODE_INPUT, kWorked, "2001"); }, worked_input},
    {"input_full", [](uisvr_ctx *ctx) { Steps::show(ctx, MODE_INPUT_FULL, kWorked, "2001"); },
     [] {
       // Rows 15-127: margin (113 - 38) / 3 = 25.
       return screen(false, 44, "OK      Back",
                     {{28, 102, middle_font, "Enter number:"}, {56, 86, large_font, "2001"}});
     }},
    {"password",
     [](uisvr_ctx *ctx) {
       Steps::show(ctx, MODE_PASSWORD, "notify\n<SOK      Back\ndisp\n<MEnter PIN:\n<i1\n", "XXXX");
     },
     [] {
       // Ten letters: the large font; 44 rows, margin (95 - 44) / 3 = 17.
       return screen(true, 44, "OK      Back", {{20, 92, large_font, "Enter PIN:"}, {56, 70, large_font, "XXXX"}});
     }},
    {"text_icons",
     [](uisvr_ctx *ctx) {
       Steps::show(ctx, MODE_TEXT, "notify\n<SMenu    Contacts\ndisp\n<MIdle\n<S12:30  Mon 22 Dec\n", nullptr);
       load_image_to_window("/usr/etc/icon/mute.bmp", get_mute_window());
       load_image_to_window("/usr/etc/icon/call.bmp", get_pending_window());
       sync_fb();
     },
     [] {
       // The font by the length: large for "Idle", middle for the date.
       Frame f = screen(true, 32, "Menu    Contacts",
                        {{56, 90, large_font, "Idle"}, {12, 68, middle_font, "12:30  Mon 22 Dec"}});
       paste(f, 128, 127, artwork("call"));
       return paste(f, 144, 127, artwork("mute"));
     }},
    {"volume",
     [](uisvr_ctx *ctx) {
       set_show_vol_state(3);
       Steps::show(ctx, MODE_TEXT, "notify\n<SVolume 3 of 5\ndisp\n<SVolume\n", nullptr);
     },
     [] {
       Frame f = screen(true, 41, "Volume 3 of 5", {{44, 85, large_font, "Volume"}});
       f.fill(44, 115, 48, 65, 0x654321);
       for (int i = 0; i < 5; ++i) f.fill(46 + 14 * i, 57 + 14 * i, 49, 64, i < 3 ? 0xff0000 : 0x00ff00);
       return f;
     }},
    {"menu",
     [](uisvr_ctx *ctx) {
       Steps::show(ctx, MODE_TEXT, "notify\n<SSelect    Back\ndisp\n<MMain menu\n", nullptr);
       show_menu("<ZMain menu\n<R1 Call history\n2 Contacts\n3 Settings\n4 Messages", nullptr);
     },
     [] {
       // Above the band, rows 15-127: five lines, margin (113 - 55) / 3 = 19.
       Frame f = screen(false, 38, "Select    Back",
                        {{0, 108, small_font, "Main menu"},
                         {50, 86, small_font, "2 Contacts"},
                         {50, 75, small_font, "3 Settings"},
                         {50, 64, small_font, "4 Messages"}});
       return f.text(38, 97, small_font, "1 Call history", kPaper, kInk);
     }},
    // The screens of the protocol documentation's examples.
    {"doc_text",
     [](uisvr_ctx *ctx) {
       Steps::show(ctx, MODE_TEXT, "notify\n<S      Back\ndisp\n<LWelcome\n<SPress a key to continue\n", nullptr);
     },
     [] {
       return screen(true, 50, "      Back",
                     {{38, 89, large_font, "Welcome"}, {11, 67, small_font, "Press a key to continue"}});
     }},
    {"doc_input", [](uisvr_ctx *ctx) { Steps::show(ctx, MODE_INPUT, kWorked, "2001"); }, worked_input},
    {"doc_password",
     [](uisvr_ctx *ctx) {
       Steps::show(ctx, MODE_PASSWORD, "notify\n<SOK      Back\ndisp\n<MVoicemail PIN:\n<i1\n", "XXXX");
     },
     [] {
       return screen(true, 44, "OK      Back",
                     {{24, 90, middle_font, "Voicemail PIN:"}, {56, 74, large_font, "XXXX"}});
     }},
    {"doc_menu", [](uisvr_ctx *) { show_menu("<ZSettings\n<R1 Volume\n2 Ring tone\n3 Language", nullptr); },
     [] {
       // The whole screen: four lines, margin (128 - 44) / 3 = 28.
       Frame f = screen(false, 0, nullptr,
                        {{0, 99, small_font, "Settings"},
                         {47, 77, small_font, "2 Ring tone"},
                         {50, 66, small_font, "3 Language"}});
       return f.text(56, 88, small_font, "1 Volume", kPaper, kInk);
     }},
};

INSTANTIATE_TEST_SUITE_P(Goldens, GoldenTest, ::testing::ValuesIn(kGoldens),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// The check itself: a frame that is not its composition is refused, also
// when it is its golden, and an update does not write it.
namespace {

// The start screen's golden file as a panel frame.
Frame start_golden() {
  pic::Image img;
  std::string error;
  EXPECT_TRUE(pic::read_png(std::string(UISVR_SOURCE_DIR) + "/tests/golden/start.png", &img, &error)) << error;
  Frame f;
  for (int row = 0; row < img.height; ++row)
    for (int col = 0; col < img.width; ++col)
      f.fill(col, col, 127 - row, 127 - row, img.pixels[static_cast<size_t>(row) * img.width + col]);
  return f;
}

TEST(GoldenCheckTest, AFrameThatIsItsGoldenButNotItsCompositionFails) {
  Frame composed = start_golden();
  composed.fill(3, 3, 5, 5, 0xfc0000);
  ::testing::AssertionResult r = uitest::MatchesGolden(start_golden().bytes(), "start", composed);
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("1 pixels differ; the first at column 3, screen row 5"), std::string::npos)
      << r.message();
}

TEST(GoldenCheckTest, AnUpdateRefusesAFrameThatIsNotItsComposition) {
  // A name of this process's own: the builds' suites may run at once.
  std::string name = "refused_by_the_check_" + std::to_string(getpid());
  std::string path = std::string(UISVR_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  setenv("UISVR_UPDATE_GOLDEN", "1", 1);
  Frame composed;
  composed.fill(7, 8, 120, 120, 0xffffff);
  ::testing::AssertionResult r = uitest::MatchesGolden(Frame().bytes(), name, composed);
  unsetenv("UISVR_UPDATE_GOLDEN");
  bool written = access(path.c_str(), F_OK) == 0;
  if (written) unlink(path.c_str());
  EXPECT_FALSE(r);
  EXPECT_FALSE(written);
  EXPECT_NE(std::string(r.message()).find("not written: the frame is not its composition: 2 pixels differ; the first "
                                          "at column 7, screen row 120 (frame-buffer row 7): got (0,0,0), want "
                                          "(63,63,63)"),
            std::string::npos)
      << r.message();
  // The same frame as its composition is written.
  setenv("UISVR_UPDATE_GOLDEN", "1", 1);
  EXPECT_TRUE(uitest::MatchesGolden(composed.bytes(), name, composed));
  unsetenv("UISVR_UPDATE_GOLDEN");
  EXPECT_EQ(unlink(path.c_str()), 0);
}

}  // namespace
