// Sessions of the demo that the kit records, each run by recording_test.cpp
// in a process of its own, as an application's test would be; WrongScreen
// and WrongMenu fail on purpose. Not a test of its own. $RECORDING names
// the file.
#include <gtest/gtest.h>
#include <uisvr/testkit.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using uisvr::testkit::Area;
using uisvr::testkit::Terminal;

std::string golden(const std::string &name) { return std::string(DEMO_GOLDEN_DIR) + "/" + name + ".png"; }
const std::vector<Area> kIdleClock = {{0, 59, 160, 14}};  // the demo's time of day

std::string recording_path() {
  const char *path = getenv("RECORDING");
  return path != nullptr ? path : "session.uirec";
}

// Records from the demo's start to its main menu.
void open_menu(Terminal &term) {
  term.start_recording(recording_path());
  term.start_app(DEMO_BINARY);
  ASSERT_TRUE(term.wait_for_png(golden("idle"), kIdleClock));
  term.tap("select");
  ASSERT_TRUE(term.wait_for_png(golden("main_menu")));
}

// The menu, a move in it, and the panel's dim step after 30 s.
TEST(RecordingCase, MenuSession) {
  Terminal term;
  ASSERT_NO_FATAL_FAILURE(open_menu(term));
  term.tap("right");
  ASSERT_TRUE(term.wait_for_png(golden("main_menu_name")));
  term.advance(30000);
  term.stop_recording();
}

// Opens the menu, then expects the idle screen.
TEST(RecordingCase, WrongScreen) {
  Terminal term;
  ASSERT_NO_FATAL_FAILURE(open_menu(term));
  EXPECT_TRUE(term.matches_png(golden("idle"), kIdleClock));
}

// Without a recording of its own (UISVR_TESTKIT_RECORD=1 may ask for one):
// the idle screen, then, in WrongMenu, the menu expected where it is not.
TEST(RecordingCase, Idle) {
  Terminal term;
  term.start_app(DEMO_BINARY);
  EXPECT_TRUE(term.wait_for_png(golden("idle"), kIdleClock));
}

TEST(RecordingCase, WrongMenu) {
  Terminal term;
  term.start_app(DEMO_BINARY);
  ASSERT_TRUE(term.wait_for_png(golden("idle"), kIdleClock));
  EXPECT_TRUE(term.matches_png(golden("main_menu")));
}

}  // namespace
