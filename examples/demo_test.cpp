// The demo's own test, written with the test kit as any application's test
// would be: the installed server on a virtual terminal, the demo as a child
// process, keys pressed by name, the server's clock stepped by hand, the
// panel compared with the golden pictures of golden/.
//
// A new golden picture: UISVR_TESTKIT_UPDATE=1 ./uisvr-demo-test writes the
// panel into golden/ at each comparison; look at the pictures before
// committing them.
#include <gtest/gtest.h>
#include <uisvr/testkit.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using uisvr::testkit::Area;
using uisvr::testkit::Terminal;

std::string golden(const std::string &name) { return std::string(DEMO_GOLDEN_DIR) + "/" + name + ".png"; }

// The idle screen's second line shows the time of day of the demo's own
// clock: not compared.
const std::vector<Area> kIdleClock = {{0, 59, 160, 14}};

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    term.start_app(DEMO_BINARY);
    ASSERT_TRUE(term.wait_for_png(golden("idle"), kIdleClock));
  }

  Terminal term;
};

TEST_F(DemoTest, MenuMovesAndOpens) {
  term.tap("select");
  ASSERT_TRUE(term.wait_for_png(golden("main_menu")));
  term.tap("right");
  ASSERT_TRUE(term.wait_for_png(golden("main_menu_name")));
  term.tap("select");
  ASSERT_TRUE(term.wait_for_png(golden("name_prompt")));
  term.tap("softright");
  EXPECT_TRUE(term.wait_for_png(golden("main_menu_name")));
}

TEST_F(DemoTest, DialsAndHangsUp) {
  // The first digit makes the demo show its dial prompt; the rest are typed
  // into that prompt, so they wait for it (keys that came before it would
  // reach the idle screen).
  term.tap("2");
  ASSERT_TRUE(term.wait_for_png(golden("dial_2")));
  term.tap_digits("001");
  ASSERT_TRUE(term.wait_for_png(golden("dial_2001")));
  term.tap("#");
  ASSERT_TRUE(term.wait_for_png(golden("calling_2001")));
  term.tap("softright");
  EXPECT_TRUE(term.wait_for_png(golden("idle"), kIdleClock));
}

TEST_F(DemoTest, MuteShowsItsIcon) {
  term.tap("V");
  EXPECT_TRUE(term.wait_for_png(golden("idle_muted"), kIdleClock));
  // Off again, the icon's place is filled from the wallpaper, not the title
  // bar's picture: so the server draws it.
  term.tap("V");
  EXPECT_TRUE(term.wait_for_png(golden("idle_unmuted"), kIdleClock));
}

// Fcn gives the digit pad its second meaning for 1.5 s of the server's
// clock: Fcn + 4 opens the menu, a 4 after the modifier ran out dials.
struct FcnCase {
  int64_t wait_ms;
  const char *screen;
};
void PrintTo(const FcnCase &c, std::ostream *os) { *os << c.wait_ms << " ms, " << c.screen; }

class DemoFcnTest : public DemoTest, public ::testing::WithParamInterface<FcnCase> {};

TEST_P(DemoFcnTest, FcnThenFour) {
  term.tap("fcn");
  term.advance(GetParam().wait_ms);
  term.tap("4");
  EXPECT_TRUE(term.wait_for_png(golden(GetParam().screen)));
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoFcnTest,
                         ::testing::Values(FcnCase{0, "main_menu"}, FcnCase{1400, "main_menu"},
                                           FcnCase{1600, "dial_4"}),
                         [](const ::testing::TestParamInfo<FcnCase> &info) {
                           return "After" + std::to_string(info.param.wait_ms) + "ms";
                         });

// Holding reset for 11 s wipes the flash but for the two counters and asks
// the service controller for a reboot.
TEST_F(DemoTest, HeldResetWipesTheFlashAndReboots) {
  std::fstream(term.file("/dev/fla5"), std::ios::in | std::ios::out | std::ios::binary).write("data", 4);
  ASSERT_EQ(term.partition("fla5").at(0), 'd');
  ASSERT_EQ(term.syscfg("SIP_LOCAL_PHONE_NUM"), "305");

  term.press("reset");
  term.advance(12000);
  term.release("reset");
  ASSERT_TRUE(term.wait_for_svcctl("start reboot"));
  EXPECT_EQ(term.partition("fla5").at(0), 0);
  EXPECT_EQ(term.syscfg("SIP_LOCAL_PHONE_NUM"), "");
  EXPECT_NE(term.registry("syscfg").find("BOOT_CYCLE_COUNTER="), std::string::npos);
}

// A session recorded while the test drives it, then played back against the
// server with no demo running (its bytes come from the recording): what a
// recording checked into a project's tests does in its CI.
TEST(DemoRecording, TheRecordedMenuReplaysEqual) {
  const std::string file = ::testing::TempDir() + "demo-menu-" + std::to_string(getpid()) + ".uirec";
  {
    Terminal term;
    term.start_recording(file);  // before the demo starts: the server starts again
    term.start_app(DEMO_BINARY);
    ASSERT_TRUE(term.wait_for_png(golden("idle"), kIdleClock));
    term.tap("select");
    ASSERT_TRUE(term.wait_for_png(golden("main_menu")));
  }  // the terminal's end writes the recording
  EXPECT_TRUE(uisvr::testkit::replays_equal(file));
  std::remove(file.c_str());
}

}  // namespace
