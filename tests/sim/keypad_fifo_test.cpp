// The virtual keypad and the service controller's FIFO, through the device
// layer as the server uses them.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "sim/device_root.h"
#include "tests/sim/dev_fd.h"

using sim::DeviceRoot;

namespace {

std::vector<uint8_t> read_exactly(int fd, size_t n) {
  std::vector<uint8_t> got(n);
  size_t have = 0;
  while (have < n) {
    ssize_t r = dev_read(fd, got.data() + have, n - have);
    if (r <= 0) break;
    have += static_cast<size_t>(r);
  }
  got.resize(have);
  return got;
}

bool readable_now(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

}  // namespace

// A press sends the key's code, a release the code with bit 7 set, always to
// the latest connection.
TEST(VirtualKeypad, SendsScanCodesToTheLatestConnection) {
  DeviceRoot root;
  sim::VirtualKeypad &keypad = root.keypad();
  EXPECT_FALSE(keypad.press(0x12)) << "nobody connected yet";

  DevFd first("/dev/kbd", O_RDONLY);
  ASSERT_GE(first.get(), 0) << strerror(errno);
  ASSERT_TRUE(keypad.wait_connected());
  EXPECT_TRUE(keypad.press(0x12));
  EXPECT_TRUE(keypad.release(0x12));
  EXPECT_TRUE(keypad.send(0x05));
  EXPECT_EQ(read_exactly(first.get(), 3), (std::vector<uint8_t>{0x12, 0x92, 0x05}));

  DevFd second("/dev/kbd", O_RDONLY);
  ASSERT_GE(second.get(), 0);
  ASSERT_TRUE(keypad.wait_until([&] { return keypad.connections() == 2; }));
  EXPECT_TRUE(keypad.press(0x07));
  EXPECT_EQ(read_exactly(second.get(), 1), (std::vector<uint8_t>{0x07}));
  EXPECT_FALSE(readable_now(first.get()));
}

// Bytes from writers that come and go one after another are all collected.
TEST(ServiceController, CollectsTheBytesOfEveryWriter) {
  DeviceRoot root;
  for (const char *part : {"start ", "reboot"}) {
    DevFd fd("/tmp/svcctl", O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd.get(), 0) << strerror(errno);
    ASSERT_EQ(dev_write(fd.get(), part, strlen(part)), static_cast<ssize_t>(strlen(part)));
  }
  ASSERT_TRUE(root.svcctl().wait_for_bytes(12));
  EXPECT_EQ(root.svcctl().received(), "start reboot");
}

// With no controller reading, or no FIFO at all, a writer's non-blocking open
// fails.
TEST(ServiceController, WithoutAReaderTheNonBlockingOpenFails) {
  struct Case {
    const char *what;
    sim::DeviceRootOptions options;
    bool fifo_exists;
    int err;
  };
  const Case cases[] = {
      {"FIFO without reader", {.svcctl_reader = false}, true, ENXIO},
      {"no FIFO", {.svcctl = false}, false, ENOENT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DeviceRoot root(c.options);
    struct stat st{};
    EXPECT_EQ(stat(root.file("/tmp/svcctl").c_str(), &st) == 0 && S_ISFIFO(st.st_mode),
              c.fifo_exists);
    errno = 0;
    DevFd fd("/tmp/svcctl", O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(fd.get(), -1);
    EXPECT_EQ(errno, c.err);
  }
}
