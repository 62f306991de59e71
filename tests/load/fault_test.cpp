// Faults of the devices: each reported with its message while the server
// goes on serving; a registry write cut off at every block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device_faults.h"
#include "platform/vdev_wire.h"
#include "sim/partition_image.h"
#include "store/registry.h"
#include "tests/support/keypad_fixture.h"

namespace {

using uitest::KeypadTest;

struct PanelFault {
  const char *name;
  uint32_t op, request;
  const char *message;  // printed for it (empty: nothing beyond kQuietLog)
};

void PrintTo(const PanelFault &c, std::ostream *os) { *os << c.name; }

// What the steps below print with no fault at all: the two redraws and the
// two power steps.
const char *const kQuietLog =
    "ac_window:oled_refresh:76: sync fb\n"
    "ac_window:oled_refresh:76: sync fb\n"
    "[4] oled:oled_display_off:67:  !!!!!!!!!! lock=0  oled_step=1 !!!!!!!!!!!!!\n"
    "[4] oled:oled_display_off:67:  !!!!!!!!!! lock=0  oled_step=0 !!!!!!!!!!!!!\n";

class PanelFaultTest : public KeypadTest, public ::testing::WithParamInterface<PanelFault> {};

// A screen, a key (the wake-up and the redraw) and the power steps, with one
// kind of panel request failing every time.
TEST_P(PanelFaultTest, IsReportedAndTheServerServesOn) {
  const PanelFault &c = GetParam();
  root->panel().fail(c.op, c.request, EIO, -1);
  ::testing::internal::CaptureStderr();
  command('i', "disp\n<MNumber\n<i1\n");
  press('4');
  app_advance(60000);  // dim, then off
  std::string log = ::testing::internal::GetCapturedStderr();
  if (c.message[0] != '\0') {
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  } else {
    EXPECT_EQ(log, kQuietLog);
  }
  EXPECT_EQ(packets(), "K00014");
  EXPECT_EQ(input(), "4");
  command('G', "");
  EXPECT_EQ(packets(), "K00014I00014");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PanelFaultTest,
    ::testing::Values(PanelFault{"NoneOfItsRequests", VDEV_OP_IOCTL_PTR, 0xffff, ""},
                      PanelFault{"Area", VDEV_OP_IOCTL_PTR, 161, ""},
                      PanelFault{"StartLine", VDEV_OP_IOCTL_PTR, 8, "ioctl Input/output error\n"},
                      PanelFault{"FrameMode", VDEV_OP_IOCTL_VALUE, 12, "ioctl Input/output error\n"},
                      PanelFault{"FrameWrite", VDEV_OP_WRITE, 0, "write oled failed: Input/output error\n"},
                      PanelFault{"Power", VDEV_OP_IOCTL_PTR, 2, ""},
                      PanelFault{"DotCurrent", VDEV_OP_IOCTL_PTR, 14, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Power lost in the middle of a registry write, after each of its block
// writes in turn: a later read gives the old data, the new data, or -1, and
// nothing outside the image is touched.
struct Cut {
  const char *name;
  const char *area;
  int base;  // 0: /dev/syscfg, 4096: /dev/hwinfo
  int length;
};

void PrintTo(const Cut &c, std::ostream *os) { *os << c.name; }

class PowerLossTest : public ::testing::TestWithParam<Cut> {};

TEST_P(PowerLossTest, ALaterReadGivesOldOrNewDataOrFails) {
  const Cut &c = GetParam();
  sim::DeviceRoot root;
  const char *device = c.base == 0 ? "/dev/syscfg" : "/dev/hwinfo";
  const size_t size = 48 * 1024;
  const std::string old_data(300, 'o'), new_data(static_cast<size_t>(c.length), 'n');
  bool completed = false;
  ::testing::internal::CaptureStderr();
  for (long cut = 0; cut < 32 && !completed; ++cut) {
    sim::make_partition(root.file(device), size);
    ASSERT_EQ(writeregistry(device, c.area, old_data.data(), 300, c.base), 300);
    dev_limit_image_writes(cut);
    int wrote = writeregistry(device, c.area, new_data.data(), c.length, c.base);
    dev_limit_image_writes(-1);
    completed = wrote == c.length;
    std::vector<char> buf(40 * 1024, '?');
    int n = readregistry_quiet(device, c.area, buf.data(), static_cast<int>(buf.size()), c.base);
    std::string got = n >= 0 ? std::string(buf.data(), static_cast<size_t>(n)) : "";
    EXPECT_TRUE(n == -1 || got == old_data || got == new_data) << "cut after " << cut << " writes: read " << n;
    if (completed) {
      EXPECT_EQ(got, new_data);
    }
    EXPECT_EQ(sim::read_file(root.file(device)).size(), size);
    size_t used = static_cast<size_t>(std::max(n, 0));
    EXPECT_EQ(std::string(buf.begin() + static_cast<long>(used), buf.end()), std::string(buf.size() - used, '?'));
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(completed);
}

INSTANTIATE_TEST_SUITE_P(Writes, PowerLossTest,
                         ::testing::Values(Cut{"WithinTheFirstBlock", "syscfg", 0, 2000},
                                           Cut{"AcrossBlocks", "syscfg", 0, 12000}, Cut{"Empty", "syscfg", 0, 0},
                                           Cut{"HwinfoAcrossBlocks", "hwinfo", 4096, 512},
                                           Cut{"SyscfgOnHwinfo", "syscfg", 4096, 9000}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
