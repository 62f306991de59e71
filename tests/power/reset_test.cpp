// The factory reset started by the reset-key hold: the partitions, the kept
// counters, the screens and the reboot request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/vdev_wire.h"
#include "sim/partition_image.h"
#include "store/registry.h"
#include "reset/reset.h"
#include "tests/support/keypad_fixture.h"

namespace {

using uitest::Frame;
using uitest::kBlack;
using uitest::kStartColour;
using uitest::kTitleColour;
using uitest::KeypadTest;
using uitest::SameFrame;

// Holds the reset key for eleven seconds on the manual clock and checks what the reset leaves
// behind: the bytes of three partitions, the stored configuration, the frames sent to the panel,
// the printed text and the request on the FIFO. ResetTest prepares the partitions with a known
// pattern and supplies the hold and the readers for the results. The fixtures derived from it
// change the device root's options so that a partition, the counters or the FIFO's reader is
// absent. The expected order is a wipe from fla5 to fla7 with the counters stored after fla5, then
// the outcome screen and the reboot request.
constexpr size_t kPartition = 40 * 1024 + 100;  // not a whole number of blocks

class ResetTest : public KeypadTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = KeypadTest::root_options();
    // The phone number is here to be lost in the reset, the two counters to survive it.
    o.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}, {"UPTIME_COUNTER", "123456"}, {"BOOT_CYCLE_COUNTER", "78"}};
    o.fla5 = o.fla6 = o.fla7 = kPartition;
    return o;
  }
  void prepare_root(sim::DeviceRoot &r) override {
    KeypadTest::prepare_root(r);
    // The fill 0xA5 tells an untouched partition from a wiped one, which reads 0. A path that does
    // not exist is skipped, so a partition a derived fixture leaves out is not created here by
    // accident.
    for (const char *p : {"/dev/fla5", "/dev/fla6", "/dev/fla7"})
      if (std::filesystem::exists(r.file(p))) sim::make_partition(r.file(p), kPartition, 0xA5);
  }
  // Holds the reset key for eleven seconds and lets go.
  void hold_reset_key() {
    // 0x03 is the press and 0x83, the same code with the top bit set, the release. The reset runs
    // on the release, so the frame mark and the capture of standard output are both set after the
    // hold and before the release; what the press itself drew or printed stays out of the results.
    scan(0x03);
    app_advance(11000);
    mark_ = root->panel().count();
    ::testing::internal::CaptureStdout();
    scan(0x83);
    out = ::testing::internal::GetCapturedStdout();
  }
  // The frames the panel received during the reset.
  std::vector<std::vector<uint8_t>> frames() {
    std::vector<std::vector<uint8_t>> out_frames;
    std::vector<sim::Request> all = root->panel().records();
    for (size_t k = mark_; k < all.size(); ++k)
      if (all[k].op == VDEV_OP_WRITE) out_frames.push_back(all[k].payload);
    return out_frames;
  }
  std::vector<uint8_t> image(const char *p) { return sim::read_file(root->file(p)); }
  std::string syscfg_area() {
    char buf[1024];
    int n = read_registry("syscfg", buf, sizeof(buf));
    return n >= 0 ? std::string(buf, n) : "<none>";
  }
  // A screen of the reset: the title bar, and a band when it has notify
  // lines. Once the counters are stored the configuration holds nothing
  // else, so the bar loses the extension number.
  static Frame screen(const std::string &text, bool band, int x, int top, const font_info *font,
                      bool extension = false) {
    Frame f;
    // The order matters, as later calls paint over earlier ones: first the whole 160 by 128
    // background, then the title bar on rows 110 to 127, then the optional band on rows 0 to 14
    // and the text on top.
    f.fill(0, 159, 0, 127, kStartColour).fill(0, 159, 110, 127, kTitleColour);
    if (extension) f.text(28, 127, middle_font, "Extension 305", kBlack);
    if (band) f.fill(0, 159, 0, 14, kBlack);
    f.text(x, top, font, text, kBlack);
    return f;
  }
  size_t mark_ = 0;
  std::string out;
};

TEST_F(ResetTest, WipesTheFlashKeepsTheCountersAndAsksForTheReboot) {
  hold_reset_key();
  for (const char *p : {"/dev/fla5", "/dev/fla6", "/dev/fla7"})
    EXPECT_EQ(image(p), std::vector<uint8_t>(kPartition, 0)) << p << " wiped to its end";
  // The comparison is with the whole area, so it also shows that the phone number is gone.
  EXPECT_EQ(syscfg_area(), "UPTIME_COUNTER=\"123456\"\nBOOT_CYCLE_COUNTER=\"78\"\n");
  // The two times are the release and the press, 1000011 - 1000000 = 11 seconds apart.
  EXPECT_EQ(out,
            "key event 0x83\ntv2.tv_sec 1000011, tv1.tv_sec 1000000\nfactory reset\n"
            "!!!!!!  reset system config !!!!!!!!!!!\nReset success\n");

  // The wake-up frame of the key, then the three screens in turn.
  std::vector<std::vector<uint8_t>> shown = frames();
  ASSERT_EQ(shown.size(), 4u);
  // Only this screen still has the extension number: it is drawn before the configuration is cut
  // down to the counters.
  EXPECT_TRUE(SameFrame(shown[1], screen("Factory Reset", false, 28, 78, middle_font, true)));
  EXPECT_TRUE(SameFrame(shown[2], screen("Reset Success !", true, 20, 83, middle_font)));
  EXPECT_TRUE(SameFrame(shown[3], screen("Reboot.", true, 38, 85, large_font)));

  // "start reboot" is 12 bytes long; the wait lets them all arrive before they are compared.
  ASSERT_TRUE(root->svcctl().wait_for_bytes(12));
  EXPECT_EQ(root->svcctl().received(), "start reboot");
}

class ResetWithoutFla6Test : public ResetTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = ResetTest::root_options();
    // A size of 0 leaves the partition out, so opening it fails with "No such file or directory".
    o.fla6 = 0;
    return o;
  }
};

TEST_F(ResetWithoutFla6Test, StopsThereAndStillAsksForTheReboot) {
  ::testing::internal::CaptureStderr();
  hold_reset_key();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot open /dev/fla6: No such file or directory\n"), std::string::npos) << err;
  EXPECT_EQ(image("/dev/fla5"), std::vector<uint8_t>(kPartition, 0));
  // The wipe goes in ascending order and stops at the first failure, so fla7 still holds its fill
  // while fla5 is already zero.
  EXPECT_EQ(image("/dev/fla7"), std::vector<uint8_t>(kPartition, 0xA5));
  EXPECT_EQ(syscfg_area(), "UPTIME_COUNTER=\"123456\"\nBOOT_CYCLE_COUNTER=\"78\"\n");
  EXPECT_NE(out.find(" RESET syscfg fail !!!! \n "), std::string::npos) << out;
  std::vector<std::vector<uint8_t>> shown = frames();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(SameFrame(shown[2], screen("Reset Failed", true, 8, 85, large_font)));
  ASSERT_TRUE(root->svcctl().wait_for_bytes(12));
  EXPECT_EQ(root->svcctl().received(), "start reboot");
}

class ResetWithoutCountersTest : public ResetTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = ResetTest::root_options();
    // Replaces the whole key list of the base fixture, so neither counter exists when the reset
    // looks for it.
    o.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}};
    return o;
  }
};

TEST_F(ResetWithoutCountersTest, StoresEmptyValues) {
  hold_reset_key();
  // A counter that was not there is still written, with an empty value, and the wipe goes on to
  // fla7.
  EXPECT_EQ(syscfg_area(), "UPTIME_COUNTER=\"\"\nBOOT_CYCLE_COUNTER=\"\"\n");
  EXPECT_EQ(image("/dev/fla7"), std::vector<uint8_t>(kPartition, 0));
}

class ResetWithNobodyListeningTest : public ResetTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = ResetTest::root_options();
    // The FIFO itself stays; only its reader is absent, unlike NoFifoTest, where there is no FIFO
    // at all.
    o.svcctl_reader = false;
    return o;
  }
};

TEST_F(ResetWithNobodyListeningTest, TheRebootRequestFailsAndTheServerServesOn) {
  ::testing::internal::CaptureStderr();
  hold_reset_key();
  // Asks once more directly, since the result of the request made inside the reset is not visible
  // from here.
  EXPECT_EQ(reboot_device(), -1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("occured"), std::string::npos) << err;
  // A text command and a key after the failed request show that both client commands and keypad
  // input are still handled.
  command('T', "disp\n<MStill here\n");
  EXPECT_STREQ(conn->text, "disp\n<MStill here\n");
  press('1');
  EXPECT_EQ(packets(), "K0001hK00011");  // the reset key's press, then the digit
}

}  // namespace

namespace {

// Each partition missing in turn: the wipe stops there, the counters are
// stored only once /dev/fla5 is wiped, and the reboot is still asked for.
struct Missing {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char *name;
  int missing;            // 5, 6 or 7
  bool counters_stored;
  const char *message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const Missing &c, std::ostream *os) { *os << c.name; }

// ResetTest already derives from the GoogleTest base class, so only the parameter interface is
// added. The parameter is set before the fixture is constructed, which lets root_options use it.
class MissingPartitionTest : public ResetTest, public ::testing::WithParamInterface<Missing> {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = ResetTest::root_options();
    (GetParam().missing == 5 ? o.fla5 : GetParam().missing == 6 ? o.fla6 : o.fla7) = 0;
    return o;
  }
};

TEST_P(MissingPartitionTest, StopsTheWipeThere) {
  const Missing &c = GetParam();
  ::testing::internal::CaptureStderr();
  hold_reset_key();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  for (int k = 5; k <= 7; ++k) {
    if (k == c.missing) continue;
    std::string p = "/dev/fla" + std::to_string(k);
    // Partitions before the missing one are wiped, those after it untouched: with 6 missing, fla5
    // reads 0 and fla7 0xA5; with 5 missing, both others keep 0xA5.
    EXPECT_EQ(image(p.c_str()), std::vector<uint8_t>(kPartition, k < c.missing ? 0 : 0xA5)) << p;
  }
  // Comparing two truth values checks both directions: where the counters are not expected, the
  // area must not match the text either.
  EXPECT_EQ(syscfg_area() == "UPTIME_COUNTER=\"123456\"\nBOOT_CYCLE_COUNTER=\"78\"\n", c.counters_stored);
  ASSERT_TRUE(root->svcctl().wait_for_bytes(12));
}

INSTANTIATE_TEST_SUITE_P(Partitions, MissingPartitionTest,
                         ::testing::Values(Missing{"Fla5", 5, false, "cannot open /dev/fla5: No such file"},
                                           Missing{"Fla6", 6, true, "cannot open /dev/fla6: No such file"},
                                           Missing{"Fla7", 7, true, "cannot open /dev/fla7: No such file"}),
                         [](const auto &info) { return std::string(info.param.name); });

class NoFifoTest : public ResetTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = ResetTest::root_options();
    o.svcctl = false;
    return o;
  }
};

TEST_F(NoFifoTest, TheRebootRequestFails) {
  ::testing::internal::CaptureStderr();
  hold_reset_key();
  EXPECT_EQ(reboot_device(), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("occured"), std::string::npos);
  press('1');
  EXPECT_EQ(packets(), "K0001hK00011");
}

// What did not happen is not reported as done: counters that were not
// stored make the reset a failure, and a reboot request that reaches no
// service controller is logged and shown.
struct Failure {
  // Serves as the test name, under the same limits as the name in Missing.
  const char *name;
  bool store;               // the partition dev/syscfg is there
  bool fifo;                // tmp/svcctl is a FIFO with a reader
  bool file_at_fifo;        // a regular file lies at tmp/svcctl instead
  const char *message;      // on standard error
  const char *outcome;      // the second screen
  const char *last;         // the last screen
};

void PrintTo(const Failure &c, std::ostream *os) { *os << c.name; }

class ResetFailureTest : public ResetTest, public ::testing::WithParamInterface<Failure> {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = ResetTest::root_options();
    // The key list is emptied along with the partition, as there is no place left to store the
    // keys.
    if (!GetParam().store) {
      o.syscfg = 0;
      o.syscfg_keys = {};
    }
    o.svcctl = GetParam().fifo;
    return o;
  }
  void prepare_root(sim::DeviceRoot &r) override {
    ResetTest::prepare_root(r);
    // Makes an empty regular file at the FIFO's path. The case that uses it has fifo false, so no
    // FIFO is there already.
    if (GetParam().file_at_fifo) sim::make_partition(r.file("/tmp/svcctl"), 0, 0);
  }
  // Counts the entries of /proc/self/fd. The iterator's own descriptor is among them, but it adds
  // the same to each count, so comparing two counts still shows a leak.
  static size_t open_descriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
  }
};

TEST_P(ResetFailureTest, IsReportedAsAFailure) {
  const Failure &c = GetParam();
  ::testing::internal::CaptureStderr();
  hold_reset_key();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  std::vector<std::vector<uint8_t>> shown = frames();
  // Stops the test before shown[2] is read from a list that is too short.
  ASSERT_GE(shown.size(), 4u);
  bool failed = std::string(c.outcome) == "Reset Failed";
  EXPECT_TRUE(SameFrame(shown[2], failed ? screen("Reset Failed", true, 8, 85, large_font)
                                         : screen("Reset Success !", true, 20, 83, middle_font)));
  bool rebooting = std::string(c.last) == "Reboot.";
  // A failed reboot request adds a fifth frame, "Reboot Failed", after the four of a normal reset.
  EXPECT_EQ(shown.size(), rebooting ? 4u : 5u);
  EXPECT_TRUE(SameFrame(shown.back(), rebooting ? screen("Reboot.", true, 38, 85, large_font)
                                                : screen("Reboot Failed", true, 28, 83, middle_font)));
  if (c.fifo) {
    ASSERT_TRUE(root->svcctl().wait_for_bytes(12));
  } else {
    // Counted after the reset, so only the direct request below is measured.
    size_t before = open_descriptors();
    EXPECT_EQ(reboot_device(), -1);
    EXPECT_EQ(open_descriptors(), before) << "the failed request keeps no descriptor";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ResetFailureTest,
    ::testing::Values(
        Failure{"CountersNotStored", false, true, false, "Save counter error.", "Reset Failed", "Reboot."},
        Failure{"NoServiceController", true, false, false, "reboot request failed", "Reset Success !",
                "Reboot Failed"},
        Failure{"AFileWhereTheFifoShouldBe", true, false, true, "/tmp/svcctl is not a FIFO", "Reset Success !",
                "Reboot Failed"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
