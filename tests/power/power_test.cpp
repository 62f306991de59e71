// Panel power steps, the lock, and the backlight, on the manual clock and the
// virtual panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vdev_wire.h"
#include "power/oled.h"
#include "tests/support/keypad_fixture.h"

namespace {

using uitest::KeypadTest;

// Runs the application on the manual clock and compares the panel requests it makes, in order,
// with an expected sequence. SetUp marks the end of the start-up requests; since_mark turns what
// was recorded after the mark into short words and moves the mark on, so no request is reported
// twice. The countdown under test dims the panel at 30000 ms and switches it off at 60000 ms. The
// step from get_oled_step is checked separately, because it can read 2 while the panel is off.
class PowerTest : public KeypadTest {
 protected:
  void SetUp() override {
    KeypadTest::SetUp();
    mark();
  }
  void mark() { seen_ = root->panel().count(); }
  // The power requests and frames since the last mark, in order: "on",
  // "off" (request 2), "bright", "dim" (request 14), "frame".
  std::vector<std::string> since_mark() {
    std::vector<sim::Request> all = root->panel().records();
    std::vector<std::string> out;
    for (size_t k = seen_; k < all.size(); ++k) {
      const sim::Request &r = all[k];
      if (r.op == VDEV_OP_WRITE) out.push_back("frame");
      // A value other than the known ones becomes "?" instead of being skipped, so an unexpected
      // request breaks the comparison.
      if (r.request == 2) out.push_back(r.word(0) == 1 ? "on" : r.word(0) == 0 ? "off" : "?");
      if (r.request == 14) {
        std::vector<int> v{r.word(0), r.word(1), r.word(2)};
        out.push_back(v == std::vector<int>{0xAB, 0x4A, 0xCB} ? "bright"
                      : v == std::vector<int>{0x11, 0x11, 0x11} ? "dim"
                                                               : "?");
      }
    }
    seen_ = all.size();
    return out;
  }
  using Seq = std::vector<std::string>;
  // There is no "on" here, even for a panel that was off: waking it sends the frame between two
  // "bright" requests.
  const Seq kWake{"bright", "frame", "bright"};
  size_t seen_ = 0;
};

TEST_F(PowerTest, StartUpLightsThePanelAndTheBacklight) {
  std::vector<sim::Request> all = root->panel().records();
  Seq start;
  for (const sim::Request &r : all)
    if (r.request == 2 || r.request == 14) start.push_back(std::to_string(r.request));
  EXPECT_EQ(start, (Seq{"2", "14", "14"}));
  EXPECT_EQ(get_oled_step(), 2);
  EXPECT_EQ(root->gpio().line_value(7), 1);
}

TEST_F(PowerTest, DimAfterThirtySecondsOffAfterSixtyThenIdle) {
  app_advance(29999);
  EXPECT_EQ(since_mark(), Seq{});
  app_advance(1);
  EXPECT_EQ(since_mark(), (Seq{"dim"}));
  EXPECT_EQ(get_oled_step(), 1);
  app_advance(30000);
  EXPECT_EQ(since_mark(), (Seq{"dim", "off"}));
  EXPECT_EQ(get_oled_step(), 0);
  app_advance(600000);
  EXPECT_EQ(since_mark(), Seq{});
  EXPECT_EQ(get_oled_step(), 0);
}

TEST_F(PowerTest, AKeyWakesThePanelWithTheCurrentFrameAndRestartsTheCountdown) {
  app_advance(60000);  // off
  mark();
  press('5');
  EXPECT_EQ(since_mark(), kWake);
  EXPECT_EQ(get_oled_step(), 2);
  EXPECT_EQ(packets(), "K00015");  // and the key still reaches the client
  app_advance(20000);
  press('5');  // lit: the frame again, the countdown from the start
  EXPECT_EQ(since_mark(), kWake);
  // This is 49999 ms after the first key but 29999 after the second; a countdown that had not
  // restarted would have dimmed the panel by now.
  app_advance(29999);
  EXPECT_EQ(since_mark(), Seq{});
  app_advance(1);
  EXPECT_EQ(since_mark(), (Seq{"dim"}));
}

TEST_F(PowerTest, DisonWakesAndDisoffLeavesTheCountdownAlone) {
  app_advance(10000);
  command('o', "disoff");
  EXPECT_EQ(since_mark(), (Seq{"dim", "off"}));
  // The panel is off but the step stays at 2, and the countdown, 10000 ms in, still sends its dim
  // after 20000 more.
  EXPECT_EQ(get_oled_step(), 2);
  app_advance(20000);  // the countdown of the last wake-up runs on
  EXPECT_EQ(since_mark(), (Seq{"dim"}));
  app_advance(30000);
  EXPECT_EQ(since_mark(), (Seq{"dim", "off"}));
  command('o', "DisOn");
  EXPECT_EQ(since_mark(), kWake);
  EXPECT_EQ(get_oled_step(), 2);
}

TEST_F(PowerTest, ALockedPanelDimsButStaysOn) {
  command('o', "lock");
  // Four rounds make 120000 ms, twice the time that switches an unlocked panel off.
  for (int k = 0; k < 4; ++k) {
    app_advance(30000);
    EXPECT_EQ(since_mark(), (Seq{"dim"})) << k;
    EXPECT_EQ(get_oled_step(), 2);
  }
  command('o', "unlock");  // the countdown starts again
  app_advance(30000);
  EXPECT_EQ(since_mark(), (Seq{"dim"}));
  app_advance(30000);
  EXPECT_EQ(since_mark(), (Seq{"dim", "off"}));
}

TEST_F(PowerTest, ALockWhileDimmedStillSwitchesOffOnce) {
  app_advance(30000);
  EXPECT_EQ(since_mark(), (Seq{"dim"}));
  command('o', "lock");
  app_advance(30000);
  EXPECT_EQ(since_mark(), (Seq{"dim", "off"}));
  // The lock came after the dim and does not hold back the off that follows, yet the step reads 2.
  EXPECT_EQ(get_oled_step(), 2);
  app_advance(120000);  // the countdown is idle; the panel stays off
  EXPECT_EQ(since_mark(), Seq{});
  press('1');
  EXPECT_EQ(since_mark(), kWake);
}

struct OffCase {
  const char *keyword;
  int step_after;
};

TEST_F(PowerTest, ALockOrUnlockWhileOffChangesOnlyTheStep) {
  const OffCase cases[] = {{"lock", 2}, {"unlock", -1}};
  for (const OffCase &c : cases) {
    // Undoes the lock left by the case before; with it in force the 60000 ms below would not
    // switch the panel off.
    command('o', "unlock");
    press('1');          // lit
    app_advance(60000);  // off, step 0
    mark();
    command('o', c.keyword);
    app_advance(30000);
    EXPECT_EQ(since_mark(), Seq{}) << c.keyword;
    EXPECT_EQ(get_oled_step(), c.step_after) << c.keyword;
  }
}

class NoGpioTest : public KeypadTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = KeypadTest::root_options();
    o.gpio = false;
    return o;
  }
};

TEST_F(NoGpioTest, EveryKeyLogsTheFailedOpenAndIsStillProcessed) {
  for (int k = 0; k < 2; ++k) {
    ::testing::internal::CaptureStderr();
    press('7');
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("bl:back_light:"), std::string::npos) << log;
    // The first and the last match must be at the same place, so one key press may not log the
    // error twice.
    EXPECT_EQ(log.find("SYS ERROR: No such file or directory"), log.rfind("SYS ERROR: No such file or directory"));
  }
  EXPECT_EQ(packets(), "K00017K00017");
}

}  // namespace
