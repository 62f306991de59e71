// The keypad map, the Fcn modifier and the reset key, on the manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keypad/keymap.h"
#include "keypad/keymap_state.h"
#include "runtime/control.h"
#include "sim/device_root.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A completed hold runs the factory reset, so even the map alone runs on a
// device root of its own.
class KeymapTest : public ::testing::Test {
 protected:
  // The 1500 ms timer is what ends the Fcn modifier, and the start at second 100 is the press time
  // the reset tests expect in the output.
  void SetUp() override {
    app_use_manual_clock(100);  // the time of day starts at second 100
    ctx.fcn_timer = create_timer(1500, &ctx, fcn_pressed_timeout);
  }
  int map(int scan) { return keycode_vantoli(&ctx, scan); }
  sim::DeviceRoot root;
  uisvr_ctx ctx{};
};

// Equal values in both columns mean the modifier has no effect on that key; 0 means the byte gives
// no character.
struct MapCase {
  int scan;
  int plain;  // without the modifier
  int fcn;    // with it
};

// The last row, 0x153, gives the same as 0x53, so only the low byte of the scan code counts. The
// keys that end the modifier early, 0x41, 0x43 and 0x51, are left to FcnTest.
TEST_F(KeymapTest, EveryScanCodeWithAndWithoutTheModifier) {
  const MapCase cases[] = {
      {0x01, 'B', 'B'}, {0x02, 'Y', 'Y'}, {0x11, 'S', 'S'}, {0x12, 'C', 'C'}, {0x13, 'V', 'V'},
      {0x21, '#', 'R'}, {0x22, '0', 'y'}, {0x23, '*', '*'}, {0x31, '9', 'p'}, {0x32, '8', 'a'},
      {0x33, '7', 'q'}, {0x42, '5', 'L'}, {0x52, '2', 'g'}, {0x53, '1', 'G'}, {0x61, 'W', 'W'},
      {0x62, 'w', 'w'}, {0x71, 'r', 'r'}, {0x72, 'l', 'l'}, {0x81, 'b', 'b'}, {0x82, 'Z', 'Z'},
      {0x91, 'A', 'A'}, {0x92, 193, 193}, {0xF1, 0, 0},     {0xF2, 0, 0},     {0xA1, 0, 0},
      {0xD3, 0, 0},     {0x00, 0, 0},     {0x7F, 0, 0},     {0xFF, 0, 0},     {0x153, '1', 'G'}};
  CaptureStdout();
  // Each row is tried plain first, then after Fcn. The wait at the end keeps rows apart: without
  // it, 0x22 after the 0x21 row would give 'y' where '0' is wanted.
  for (const MapCase &c : cases) {
    EXPECT_EQ(map(c.scan), c.plain) << std::hex << c.scan;
    map(0x73);
    EXPECT_EQ(map(c.scan), c.fcn) << std::hex << c.scan << " with Fcn";
    app_advance(1500);  // the modifier runs out
  }
  GetCapturedStdout();
}

// Times are relative to the step before, not to the start of the sequence.
struct Step {
  int after_ms;  // clock moved on before the byte
  int scan;
  int want;
};

struct FcnCase {
  const char *name;
  std::vector<Step> steps;
};

void PrintTo(const FcnCase &c, std::ostream *os) { *os << c.name; }

class FcnTest : public KeymapTest, public ::testing::WithParamInterface<FcnCase> {};

TEST_P(FcnTest, GivesItsCharacters) {
  CaptureStdout();
  int k = 0;
  for (const Step &s : GetParam().steps) {
    // The clock moves before the byte is mapped, so a timeout due at that very moment has already
    // run.
    app_advance(s.after_ms);
    EXPECT_EQ(map(s.scan), s.want) << "step " << k++;
  }
  GetCapturedStdout();
}

// The modifier is gone at exactly 1500 ms: in the third case 100 + 100 + 1300 makes '#' plain
// again. A second Fcn at 1000 moves the end to 2500, so the key at 2499 still gives 'G' and the
// one at 2500 gives '1'.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FcnTest,
    ::testing::Values(
        FcnCase{"SixEndsTheModifier", {{0, 0x73, 'z'}, {100, 0x41, 'E'}, {100, 0x41, '6'}}},
        FcnCase{"FourAndThreeEndItToo", {{0, 0x73, 'z'}, {0, 0x43, 'M'}, {0, 0x43, '4'}, {0, 0x73, 'z'},
                                         {0, 0x51, 's'}, {0, 0x51, '3'}}},
        FcnCase{"SeveralWhileItLasts", {{0, 0x73, 'z'}, {100, 0x21, 'R'}, {100, 0x22, 'y'}, {1300, 0x21, '#'}}},
        FcnCase{"FiveStaysUntilTheTimeout", {{0, 0x73, 'z'}, {0, 0x42, 'L'}, {1499, 0x42, 'L'}, {1, 0x42, '5'}}},
        FcnCase{"ASecondFcnRearms", {{0, 0x73, 'z'}, {1000, 0x73, 'z'}, {1200, 0x53, 'G'}, {299, 0x53, 'G'},
                                     {1, 0x53, '1'}}},
        FcnCase{"StarIsNotChanged", {{0, 0x73, 'z'}, {0, 0x23, '*'}, {0, 0x52, 'g'}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeymapTest, TheTimeoutIsReportedOncePerPress) {
  CaptureStdout();
  map(0x73);
  // Several times the timeout, so a timer that rearmed itself would print its message again.
  app_advance(10000);
  EXPECT_EQ(GetCapturedStdout(), "fcn pressed\nfcn pressed timeout\n");
  EXPECT_EQ(get_fcn_pressed(), 0);
}

struct HoldCase {
  const char *name;
  int before_ms;  // into second 100 when the key goes down
  int held_ms;
  bool resets;
  int step_s = 0;  // the time of day stepped by this much during the hold
};

void PrintTo(const HoldCase &c, std::ostream *os) { *os << c.name; }

class ResetKeyTest : public KeymapTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(ResetKeyTest, CountsWholeSeconds) {
  CaptureStdout();
  app_advance(GetParam().before_ms);
  EXPECT_EQ(map(0x03), 'h');
  // Stepped after the press is recorded, so the two times of day no longer differ by the time
  // really held.
  app_step_time_of_day(GetParam().step_s);
  app_advance(GetParam().held_ms);
  EXPECT_EQ(map(0x83), 0);  // the release reaches no client
  std::string out = GetCapturedStdout();
  // Read back rather than computed, as the step also shifts the release time.
  timeval release = get_tv2();
  std::string head = "tv1.tv_sec 100\ntv2.tv_sec " + std::to_string(release.tv_sec) + ", tv1.tv_sec 100\n";
  // The reset's own messages begin with '!', so the comparison stops there; with no '!' in the
  // output, find gives npos and substr keeps all of it.
  EXPECT_EQ(out.substr(0, out.find('!')),
            head + (GetParam().resets ? "factory reset\n" : "time is not enough\n"));
  EXPECT_EQ(out.find("reset system config") != std::string::npos, GetParam().resets);
  if (!GetParam().resets) {
    // A hold that was too short moves the press time up to the release.
    EXPECT_EQ(get_tv1().tv_sec, release.tv_sec);
  }
}

// Fractions are dropped before subtracting: a press at 100.9 and release at 111.1 count as 11 and
// reset, while 100.0 to 110.999 counts as 10 and does not. The time of day alone is not enough
// either: the hour step shows 3601 seconds for a one-second hold, which must not reset. The step
// back shows only 6 for a real eleven, and that does not reset.
INSTANTIATE_TEST_SUITE_P(Holds, ResetKeyTest,
                         ::testing::Values(HoldCase{"ElevenSeconds", 0, 11000, true},
                                           HoldCase{"NearlyElevenIsTenBySeconds", 0, 10999, false},
                                           HoldCase{"ElevenBySecondsIn10Point2", 900, 10200, true},
                                           HoldCase{"Short", 0, 200, false},
                                           HoldCase{"OneSecondAcrossAnHourStep", 0, 1000, false, 3600},
                                           HoldCase{"ElevenAcrossAStepBack", 0, 11000, false, -5},
                                           HoldCase{"ElevenAcrossASmallStepOn", 0, 11000, true, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// The clock runs 160 at the first release and the press, 172 at the real release, 176 after the
// pause and 188 at the last release. That one is 28 seconds from the recorded press, yet is
// refused because the press was already used.
TEST_F(KeymapTest, OnlyAHoldSeenFromItsPressStartsTheReset) {
  CaptureStdout();
  app_advance(60000);
  map(0x83);  // a release whose press came before start-up: the clock says 160 - 0
  map(0x03);
  app_advance(12000);
  map(0x83);  // a real hold; the reset pauses four seconds
  app_advance(12000);
  map(0x83);  // a second release without a press
  std::string out = GetCapturedStdout();
  EXPECT_EQ(out,
            "tv2.tv_sec 160, tv1.tv_sec 0\ntime is not enough\n"
            "tv1.tv_sec 160\ntv2.tv_sec 172, tv1.tv_sec 160\nfactory reset\n"
            "!!!!!!  reset system config !!!!!!!!!!!\nReset success\n"
            "tv2.tv_sec 188, tv1.tv_sec 160\ntime is not enough\n");
}

TEST_F(KeymapTest, TheHoldFlagsAreReportedByTheFirstKey) {
  CaptureStdout();
  map(0x03);
  map(0x01);
  map(0x52);  // a digit-pad key
  map(0x01);
  map(0x11);  // 'S'
  map(0x01);
  std::string out = GetCapturedStdout();
  // The three lines must adjoin, so the digit and 'S' change the flags without printing: the reset
  // key sets hld_start, the digit turns it into hld_progress, and 'S' clears that.
  EXPECT_NE(out.find("hld_start 1, hld_progress 0\nhld_start 0, hld_progress 1\nhld_start 0, hld_progress 0\n"),
            std::string::npos)
      << out;
}

}  // namespace
