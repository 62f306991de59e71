// The device root: its layout and options, the partition images as the
// device layer writes them, the system configuration and the pictures.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "runtime/syscfg_text.h"
#include "sim/device_root.h"
#include "sim/panel_bmp.h"
#include "sim/partition_image.h"
#include "store/registry.h"
#include "tests/sim/dev_fd.h"

using sim::DeviceRoot;
namespace fs = std::filesystem;

namespace {

// What is at a path: 's' socket, 'f' regular file, 'p' FIFO, 'd' directory,
// '-' nothing.
char kind(const std::string &path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return '-';
  if (S_ISSOCK(st.st_mode)) return 's';
  if (S_ISREG(st.st_mode)) return 'f';
  if (S_ISFIFO(st.st_mode)) return 'p';
  if (S_ISDIR(st.st_mode)) return 'd';
  return '?';
}

uint32_t le32(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

// What a root holds, what the options leave out, and what is left of it
// afterwards: nothing of a temporary root, the files of a kept one; and
// UISVR_ROOT as it was before.
TEST(DeviceRoot, HoldsTheTerminalsNodesAndCleansUp) {
  setenv("UISVR_ROOT", "/elsewhere", 1);
  const std::string kept = "/tmp/uisvr-kept-" + std::to_string(getpid());
  fs::remove_all(kept);
  fs::create_directories(kept + "/dev");
  sim::write_file(kept + "/dev/fla5", bytes("mine"));

  struct Case {
    const char *what;
    sim::DeviceRootOptions options;
    const char *expected;  // kinds of: glcd kbd gpio fla5 fla6 fla7 syscfg hwinfo svcctl icons
    bool tree_kept;
  };
  const Case cases[] = {
      {"everything", {}, "sssfffffpd", false},
      {"left out", {.keypad = false, .fla6 = 0, .hwinfo = 0, .svcctl = false}, "s-sf-ff--d", false},
      {"kept directory", {.dir = kept, .gpio = false}, "ss-fffffpd", true},
  };
  const char *order[] = {"dev/glcd", "dev/kbd",    "dev/gpio",   "dev/fla5",   "dev/fla6",
                         "dev/fla7", "dev/syscfg", "dev/hwinfo", "tmp/svcctl", "usr/etc/icon"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path;
    {
      DeviceRoot root(c.options);
      path = root.path();
      EXPECT_STREQ(getenv("UISVR_ROOT"), path.c_str());
      EXPECT_LT(path.size() + sizeof("/dev/hwinfo"), 108u);
      std::string kinds;
      for (const char *node : order) kinds += kind(root.file(node));
      EXPECT_EQ(kinds, c.expected);
      if (kind(root.file("dev/fla7")) == 'f') {
        EXPECT_EQ(fs::file_size(root.file("dev/fla7")), 65536u);
      }
      if (c.expected[1] == '-') {
        EXPECT_THROW(root.keypad(), std::logic_error);
      }
    }
    EXPECT_STREQ(getenv("UISVR_ROOT"), "/elsewhere");
    EXPECT_EQ(kind(path), c.tree_kept ? 'd' : '-');
    if (c.tree_kept) {
      EXPECT_EQ(kind(path + "/dev/glcd"), '-') << "sockets are removed";
      EXPECT_EQ(kind(path + "/tmp/svcctl"), '-') << "the FIFO is removed";
      EXPECT_EQ(kind(path + "/dev/fla6"), 'f');
      EXPECT_EQ(sim::read_file(path + "/dev/fla5"), bytes("mine")) << "images are kept";
    }
  }
  fs::remove_all(kept);
  unsetenv("UISVR_ROOT");
}

// A partition image keeps its size: a write that crosses the end is cut
// there, one at or past the end transfers nothing. So erasing block by block
// "until a write transfers nothing" ends.
TEST(DeviceRoot, PartitionImagesAreNeverExtended) {
  DeviceRoot root({.fla5 = 10000});
  const std::vector<uint8_t> block(4096, 0xab);
  struct Step {
    off_t seek;  // -1: go on from where the last write ended
    ssize_t result;
  };
  const Step steps[] = {{-1, 4096}, {-1, 4096}, {-1, 1808}, {-1, 0}, {10000, 0}, {20000, 0}};
  DevFd fd("/dev/fla5", O_WRONLY);
  ASSERT_GE(fd.get(), 0) << strerror(errno);
  for (const Step &s : steps) {
    if (s.seek >= 0) {
      ASSERT_EQ(dev_lseek(fd.get(), s.seek, SEEK_SET), s.seek);
    }
    EXPECT_EQ(dev_write(fd.get(), block.data(), block.size()), s.result) << "at " << s.seek;
  }
  EXPECT_EQ(sim::read_file(root.file("/dev/fla5")), std::vector<uint8_t>(10000, 0xab));
}

// The configuration keys land in the registry area "syscfg" as KEY="value"
// lines, and set_syscfg replaces them.
TEST(DeviceRoot, WritesTheConfigurationKeysIntoTheRegistry) {
  DeviceRoot root({.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}, {"UPTIME_COUNTER", "12"}}});
  auto area = [] {
    char buf[256];
    int n = read_registry("syscfg", buf, sizeof(buf));
    return n < 0 ? std::string("(unreadable)") : std::string(buf, static_cast<size_t>(n));
  };
  EXPECT_EQ(area(), "SIP_LOCAL_PHONE_NUM=\"305\"\nUPTIME_COUNTER=\"12\"\n");
  root.set_syscfg({{"BOOT_CYCLE_COUNTER", "3"}});
  EXPECT_EQ(area(), "BOOT_CYCLE_COUNTER=\"3\"\n");
  // A double quote would end a quoted value: such a value (read from a line
  // A=x"y, as a kept root may hold) is written as it stands.
  root.set_syscfg({{"A", "x\"y"}, {"B", "=\"b\"\r"}});
  EXPECT_EQ(area(), "A=x\"y\nB==\"b\"\r\r\n");
  std::string_view value;
  const std::string text = area();
  ASSERT_TRUE(syscfg_find(text, "A", &value));
  EXPECT_EQ(value, "x\"y");
  ASSERT_TRUE(syscfg_find(text, "B", &value));
  EXPECT_EQ(value, "=\"b\"\r");
}

// The five pictures are in the panel's BMP subset at their windows' sizes.
TEST(DeviceRoot, PicturesAreInThePanelFormatAtTheirSizes) {
  DeviceRoot root;
  struct Picture {
    const char *file;
    uint32_t width, height;
  };
  const Picture pictures[] = {{"startup.bmp", 160, 128}, {"wallpaper.bmp", 160, 128},
                              {"title.bmp", 160, 18},    {"mute.bmp", 16, 16},
                              {"call.bmp", 16, 16}};
  std::vector<std::vector<uint8_t>> seen;
  for (const Picture &p : pictures) {
    SCOPED_TRACE(p.file);
    const std::vector<uint8_t> bmp = sim::read_file(root.file(std::string("/usr/etc/icon/") + p.file));
    ASSERT_EQ(bmp.size(), 54 + 3 * p.width * p.height);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(le32(bmp, 2), bmp.size());  // file size
    EXPECT_EQ(le32(bmp, 10), 54u);        // data offset
    EXPECT_EQ(le32(bmp, 14), 40u);        // info header size
    EXPECT_EQ(le32(bmp, 18), p.width);
    EXPECT_EQ(le32(bmp, 22), p.height);
    EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);   // planes
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 24);  // bits per pixel
    EXPECT_EQ(le32(bmp, 46), 0u);           // colours used
    for (const std::vector<uint8_t> &other : seen) EXPECT_NE(bmp, other) << "not distinct";
    seen.push_back(bmp);
  }
}

// Pixels are stored blue, green, red, the top row first and unpadded.
TEST(PanelBmp, StoresTheTopRowFirstAsBlueGreenRed) {
  const std::vector<uint8_t> bmp =
      sim::encode_panel_bmp(3, 2, {0x112233, 0x445566, 0x778899, 0xaabbcc, 0xddeeff, 0x010203});
  ASSERT_EQ(bmp.size(), 54u + 18u);
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.end()),
            (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77,  // top
                                  0xcc, 0xbb, 0xaa, 0xff, 0xee, 0xdd, 0x03, 0x02, 0x01}));
  EXPECT_THROW(sim::encode_panel_bmp(3, 2, {0x112233}), std::invalid_argument);
}
