// The partition size the device layer finds for each kind of node, and the
// registry's "cannot fit" check on a real block device (a loop device, when
// one can be set up here).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device.h"
#include "store/md5.h"
#include "store/registry.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

// A private device root with an empty dev/.
class Partition : public testing::Test {
 protected:
  void SetUp() override {
    std::string dir = testing::TempDir() + "partition-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    root_ = dir;
    fs::create_directory(root_ / "dev");
    setenv("UISVR_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    if (!loop_.empty()) {
      const std::string detach = "losetup -d " + loop_;
      EXPECT_EQ(system(detach.c_str()), 0);
    }
    unsetenv("UISVR_ROOT");
    fs::remove_all(root_);
  }

  fs::path file(const char *device) const { return root_ / (device + 1); }

  void make_file(const fs::path &path, const bytes &contents) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(contents.data()), std::streamsize(contents.size()));
  }

  // A loop block device over a file of `contents` at the terminal path
  // `device`, or false when none can be set up (not root, no loop driver).
  bool make_loop_device(const char *device, const bytes &contents) {
    const fs::path backing = root_ / "backing.img";
    make_file(backing, contents);
    const std::string attach = "losetup --find --show " + backing.string() + " 2>/dev/null";
    FILE *out = popen(attach.c_str(), "r");
    if (out == nullptr) return false;
    char name[64] = {};
    const bool got = fgets(name, sizeof name, out) != nullptr;
    if (pclose(out) != 0 || !got) return false;
    loop_ = name;
    while (!loop_.empty() && loop_.back() == '\n') loop_.pop_back();
    fs::create_symlink(loop_, file(device));
    struct stat st{};
    return stat(file(device).c_str(), &st) == 0 && S_ISBLK(st.st_mode);
  }

  // What the device at `device` holds now, read through the device layer.
  static bytes contents(const char *device, size_t size) {
    bytes out(size);
    const int fd = dev_open(device, O_RDONLY);
    if (fd < 0 || dev_read(fd, out.data(), size) != ssize_t(size)) out.clear();
    if (fd >= 0) dev_close(fd);
    return out;
  }

  fs::path root_;
  std::string loop_;  // the loop device set up, if any
};

// The size is known for a partition image and for a block device; for a
// node the layer cannot measure (a character device that is not MTD, a
// FIFO) it is -1, not a guess.
TEST_F(Partition, SizeByKindOfNode) {
  make_file(file("/dev/image"), bytes(12288, 0));
  ASSERT_EQ(mkfifo(file("/dev/fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", file("/dev/null"));
  struct Case {
    const char *device;
    off_t size;
  };
  const Case cases[] = {{"/dev/image", 12288}, {"/dev/null", -1}, {"/dev/fifo", -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.device);
    const int fd = dev_open(c.device, O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0) << strerror(errno);
    EXPECT_EQ(dev_partition_size(fd), c.size);
    dev_close(fd);
  }
  if (!make_loop_device("/dev/block", bytes(20480, 0))) GTEST_SKIP() << "no loop device here";
  const int fd = dev_open("/dev/block", O_RDONLY);
  ASSERT_GE(fd, 0) << strerror(errno);
  EXPECT_EQ(dev_partition_size(fd), 20480);
  dev_close(fd);
}

// On a block device too, a write whose area runs past the partition's end
// fails before anything is written: the registry reads as it did.
TEST_F(Partition, WritePastTheEndOfABlockDeviceLeavesTheRegistryAsItWas) {
  bytes image(8192, 0x5a);
  bytes header(212, 0);
  std::memcpy(header.data(), "REG", 4);
  const char names[2][4] = {"pad", "end"};
  const int32_t fields[2][2] = {{3000, 4}, {8000, 0}};  // capacity, length
  for (int i = 0; i < 2; i++) {
    std::memcpy(header.data() + 20 + 24 * i, names[i], 4);
    std::memcpy(header.data() + 20 + 24 * i + 16, fields[i], 8);
  }
  MD5(header.data() + 20, 192, header.data() + 4);
  std::copy(header.begin(), header.end(), image.begin());
  if (!make_loop_device("/dev/syscfg", image)) GTEST_SKIP() << "no loop device here";

  const bytes before = contents("/dev/syscfg", image.size());
  ASSERT_EQ(before, image);
  const bytes data(6000, 0x11);  // area at 3256: ends in block 2, past 8192
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_registry("end", data.data(), int(data.size())), -1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("read error"), std::string::npos) << log;
  EXPECT_EQ(contents("/dev/syscfg", image.size()), before);
  char buf[8];
  EXPECT_EQ(read_registry("pad", buf, sizeof buf), 4);
  EXPECT_EQ(read_registry("end", buf, sizeof buf), 0);
}

}  // namespace
