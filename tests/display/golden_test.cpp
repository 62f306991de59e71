// Screens with the default artwork, against their golden frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "display/ac_window.h"
#include "display/bmp.h"
#include "display/markup.h"
#include "display/window.h"
#include "tests/support/golden.h"
#include "tests/support/server_fixture.h"

namespace {

class GoldenTest : public uitest::ServerTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o;
    o.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}};
    o.pictures_from = uitest::default_artwork_dir();
    return o;
  }
  // A client's first step: the wallpaper as the background picture.
  void wallpaper() { load_image_to_window("/usr/etc/icon/wallpaper.bmp", root_window()); }
  static window *root_window() { return get_root(); }
  void show(int mode, const char *text, const char *input) {
    uiconn_rec *conn = ctx->fg_conn;
    conn->mode = mode;
    free(conn->text);
    free(conn->input);
    conn->text = strdup(text);
    conn->input = input != nullptr ? strdup(input) : nullptr;
    uisvr_update_screen(ctx);
  }
  const std::vector<uint8_t> frame() { return root->panel().frame(); }
};

TEST_F(GoldenTest, StartScreen) { EXPECT_TRUE(uitest::MatchesGolden(frame(), "start")); }

TEST_F(GoldenTest, InputPrompt) {
  auto client = connect();
  wallpaper();
  show(MODE_INPUT, "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n", "2001");
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "input"));
}

TEST_F(GoldenTest, InputPromptFullScreen) {
  auto client = connect();
  wallpaper();
  show(MODE_INPUT_FULL, "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n", "2001");
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "input_full"));
}

TEST_F(GoldenTest, PasswordPrompt) {
  auto client = connect();
  wallpaper();
  show(MODE_PASSWORD, "notify\n<SOK      Back\ndisp\n<MEnter PIN:\n<i1\n", "XXXX");
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "password"));
}

TEST_F(GoldenTest, TextScreenWithIcons) {
  auto client = connect();
  wallpaper();
  show(MODE_TEXT, "notify\n<SMenu    Contacts\ndisp\n<MIdle\n<S12:30  Mon 22 Dec\n", nullptr);
  load_image_to_window("/usr/etc/icon/mute.bmp", get_mute_window());
  load_image_to_window("/usr/etc/icon/call.bmp", get_pending_window());
  sync_fb();
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "text_icons"));
}

TEST_F(GoldenTest, Volume) {
  auto client = connect();
  wallpaper();
  set_show_vol_state(3);
  show(MODE_TEXT, "notify\n<SVolume 3 of 5\ndisp\n<SVolume\n", nullptr);
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "volume"));
}

TEST_F(GoldenTest, Menu) {
  auto client = connect();
  wallpaper();
  show(MODE_TEXT, "notify\n<SSelect    Back\ndisp\n<MMain menu\n", nullptr);
  show_menu("<ZMain menu\n<R1 Call history\n2 Contacts\n3 Settings\n4 Messages", nullptr);
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "menu"));
}

}  // namespace

// The screens of the protocol documentation's examples.
namespace {

TEST_F(GoldenTest, DocText) {
  auto client = connect();
  wallpaper();
  show(MODE_TEXT, "notify\n<S      Back\ndisp\n<LWelcome\n<SPress a key to continue\n", nullptr);
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "doc_text"));
}

TEST_F(GoldenTest, DocInput) {
  auto client = connect();
  wallpaper();
  show(MODE_INPUT, "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n", "2001");
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "doc_input"));
}

TEST_F(GoldenTest, DocPassword) {
  auto client = connect();
  wallpaper();
  show(MODE_PASSWORD, "notify\n<SOK      Back\ndisp\n<MVoicemail PIN:\n<i1\n", "XXXX");
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "doc_password"));
}

TEST_F(GoldenTest, DocMenu) {
  auto client = connect();
  wallpaper();
  show_menu("<ZSettings\n<R1 Volume\n2 Ring tone\n3 Language", nullptr);
  EXPECT_TRUE(uitest::MatchesGolden(frame(), "doc_menu"));
}

}  // namespace
