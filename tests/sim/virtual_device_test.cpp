// The virtual devices as the server meets them: through the device layer,
// with blocking request/reply calls.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/device_root.h"
#include "sim/socket_util.h"
#include "sim/virtual_panel.h"
#include "tests/sim/dev_fd.h"

using sim::DeviceRoot;
using sim::Request;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

struct GpioRecord {
  int32_t line;
  uint8_t value;
  uint8_t pad[3];
};

// A raw client of a device socket, to misbehave as the device layer never does.
int raw_connect(const std::string &path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// Each kind of call reaches its device as one request with the argument's
// bytes, and its result is the device's reply. The observer sees the same.
TEST(VirtualDevice, EachCallArrivesAsOneRequestAndGetsItsReply) {
  DeviceRoot root;
  struct Case {
    const char *what;
    const char *device;
    std::function<int(int fd)> call;
    uint32_t op, request;
    std::vector<uint8_t> payload;
    int result;
  };
  const Case cases[] = {
      {"write", "/dev/glcd", [](int fd) { return static_cast<int>(dev_write(fd, "hello", 5)); },
       VDEV_OP_WRITE, 0, bytes("hello"), 5},
      {"window 161", "/dev/glcd",
       [](int fd) {
         int32_t block[5] = {0, 0, 159, 0, 127};
         return dev_ioctl(fd, 161, &block[1], 4 * sizeof(int32_t));
       },
       VDEV_OP_IOCTL_PTR, 161, words({0, 159, 0, 127}), 0},
      {"request 8", "/dev/glcd",
       [](int fd) {
         int32_t zero = 0;
         return dev_ioctl(fd, 8, &zero, sizeof(zero));
       },
       VDEV_OP_IOCTL_PTR, 8, words({0}), 0},
      {"plain value 12", "/dev/glcd", [](int fd) { return dev_ioctl_value(fd, 12, 1); },
       VDEV_OP_IOCTL_VALUE, 12, words({1}), 0},
      {"dot current 14", "/dev/glcd",
       [](int fd) {
         uint32_t levels[3] = {171, 74, 203};
         return dev_ioctl(fd, 14, levels, sizeof(levels));
       },
       VDEV_OP_IOCTL_PTR, 14, words({171, 74, 203}), 0},
      {"gpio line record", "/dev/gpio",
       [](int fd) {
         GpioRecord rec{7, 1, {0, 0, 0}};
         return dev_ioctl(fd, 1, &rec, sizeof(rec));
       },
       VDEV_OP_IOCTL_PTR, 1, {7, 0, 0, 0, 1, 0, 0, 0}, 0},
  };

  std::mutex mu;
  std::vector<std::pair<uint32_t, int32_t>> observed;  // request number, result
  auto observe = [&](const Request &req, const vdev_reply &reply) {
    std::lock_guard lock(mu);
    observed.emplace_back(req.request, reply.result);
  };
  root.panel().set_observer(observe);
  root.gpio().set_observer(observe);

  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    sim::VirtualDevice &device =
        std::string(c.device) == "/dev/gpio" ? static_cast<sim::VirtualDevice &>(root.gpio())
                                             : root.panel();
    device.clear();
    DevFd fd(c.device, O_RDWR);
    ASSERT_GE(fd.get(), 0) << strerror(errno);
    EXPECT_EQ(c.call(fd.get()), c.result);
    const std::vector<Request> got = device.records();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].op, c.op);
    EXPECT_EQ(got[0].request, c.request);
    EXPECT_EQ(got[0].payload, c.payload);
  }
  EXPECT_EQ(root.gpio().line_value(7), 1);
  EXPECT_EQ(root.gpio().line_value(6), -1);
  std::lock_guard lock(mu);
  EXPECT_THAT(observed, ElementsAre(Pair(0, 5), Pair(161, 0), Pair(8, 0), Pair(12, 0),
                                    Pair(14, 0), Pair(1, 0)));
}

// An injected failure is the call's result, with its errno, for as many
// matching requests as asked, and touches no other request.
TEST(VirtualDevice, InjectedFailuresAreTheCallsResults) {
  DeviceRoot root({.panel = false, .keypad = false, .gpio = false});
  struct Call {
    const char *kind;  // "write", "ioctl 8", "ioctl 161" or "value 12"
    int result;
    int err;  // checked when result is -1
  };
  struct Case {
    const char *what;
    uint32_t op, request;
    int err, times;
    int32_t result;
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"a write fails once", VDEV_OP_WRITE, 0, EIO, 1, -1, {{"write", -1, EIO}, {"write", 8, 0}}},
      {"a short write", VDEV_OP_WRITE, 0, 0, 1, 3, {{"write", 3, 0}, {"write", 8, 0}}},
      {"twice, then served", VDEV_OP_IOCTL_PTR, 8, EBUSY, 2, -1,
       {{"ioctl 8", -1, EBUSY}, {"ioctl 8", -1, EBUSY}, {"ioctl 8", 0, 0}}},
      {"for ever", VDEV_OP_IOCTL_VALUE, 12, EINVAL, -1, -1,
       {{"value 12", -1, EINVAL}, {"value 12", -1, EINVAL}, {"value 12", -1, EINVAL}}},
      {"only the named request", VDEV_OP_IOCTL_PTR, 8, ENODEV, 1, -1,
       {{"ioctl 161", 0, 0}, {"value 12", 0, 0}, {"write", 8, 0}, {"ioctl 8", -1, ENODEV}}},
  };
  auto call = [](int fd, const std::string &kind) {
    int32_t arg[4] = {0, 159, 0, 127};
    if (kind == "write") return static_cast<int>(dev_write(fd, "abcdefgh", 8));
    if (kind == "ioctl 8") return dev_ioctl(fd, 8, arg, 4);
    if (kind == "ioctl 161") return dev_ioctl(fd, 161, arg, sizeof(arg));
    return dev_ioctl_value(fd, 12, 1);
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    sim::VirtualDevice device(root.file("/dev/vdev"));
    device.fail(c.op, c.request, c.err, c.times, c.result);
    DevFd fd("/dev/vdev", O_RDWR);
    ASSERT_GE(fd.get(), 0) << strerror(errno);
    for (const Call &k : c.calls) {
      errno = 0;
      EXPECT_EQ(call(fd.get(), k.kind), k.result) << k.kind;
      if (k.result == -1) {
        EXPECT_EQ(errno, k.err) << k.kind;
      }
    }
    EXPECT_EQ(device.count(), c.calls.size());
  }
}

// The panel shows the last full frame it accepted; screen row 0 is the
// bottom row, which comes last in the frame.
TEST(VirtualPanel, ShowsTheLastAcceptedFrameBottomRowLast) {
  DeviceRoot root;
  sim::VirtualPanel &panel = root.panel();
  std::vector<uint8_t> frame(sim::panel_frame_bytes, 0);
  const size_t row = 3 * 160;
  const std::pair<size_t, sim::Rgb6> corners[] = {
      {0, {1, 2, 3}},                      // top left: screen (0, 127)
      {159 * 3, {4, 5, 6}},                // top right: (159, 127)
      {127 * row, {7, 8, 9}},              // bottom left: (0, 0)
      {127 * row + 159 * 3, {10, 11, 63}}, // bottom right: (159, 0)
  };
  for (const auto &[at, px] : corners) {
    frame[at] = px.r;
    frame[at + 1] = px.g;
    frame[at + 2] = px.b;
  }

  DevFd fd("/dev/glcd", O_RDWR);
  ASSERT_GE(fd.get(), 0);
  // The server writes from a thread of its own while the test waits.
  std::thread writer([&] {
    std::vector<uint8_t> blank(sim::panel_frame_bytes, 0);
    dev_write(fd.get(), blank.data(), blank.size());
    dev_write(fd.get(), frame.data(), frame.size());
  });
  ASSERT_TRUE(panel.wait_for_frames(2));
  writer.join();
  EXPECT_EQ(panel.frame(), frame);
  EXPECT_EQ(panel.pixel(0, 127), (sim::Rgb6{1, 2, 3}));
  EXPECT_EQ(panel.pixel(159, 127), (sim::Rgb6{4, 5, 6}));
  EXPECT_EQ(panel.pixel(0, 0), (sim::Rgb6{7, 8, 9}));
  EXPECT_EQ(panel.pixel(159, 0), (sim::Rgb6{10, 11, 63}));
  EXPECT_EQ(panel.pixel(80, 64), (sim::Rgb6{0, 0, 0}));
  EXPECT_THROW(panel.pixel(160, 0), std::out_of_range);
  EXPECT_THROW(panel.pixel(0, 128), std::out_of_range);

  // Neither a write of another size nor a refused or cut frame reaches the glass.
  std::vector<uint8_t> white(sim::panel_frame_bytes, 63);
  EXPECT_EQ(dev_write(fd.get(), white.data(), 100), 100);
  panel.fail(VDEV_OP_WRITE, 0, EIO);
  EXPECT_EQ(dev_write(fd.get(), white.data(), white.size()), -1);
  panel.fail(VDEV_OP_WRITE, 0, 0, 1, 1000);
  EXPECT_EQ(dev_write(fd.get(), white.data(), white.size()), 1000);
  EXPECT_EQ(panel.frame_count(), 2u);
  EXPECT_EQ(panel.frame(), frame);
}

// A client that goes away in the middle of a request, or of a header, is
// dropped; the device serves the next connection (a restarted server).
TEST(VirtualDevice, ServesTheNextConnectionAfterAPeerLeftMidRequest) {
  DeviceRoot root;
  sim::VirtualPanel &panel = root.panel();
  const std::string path = root.file("/dev/glcd");

  vdev_request_header frame_head{VDEV_OP_WRITE, 0, sim::panel_frame_bytes};
  std::vector<uint8_t> half_frame(sizeof(frame_head) + 1000, 0);
  memcpy(half_frame.data(), &frame_head, sizeof(frame_head));
  const std::vector<uint8_t> partial_sends[] = {half_frame, {1, 0, 0, 0, 0, 0}};
  for (const std::vector<uint8_t> &sent : partial_sends) {
    int fd = raw_connect(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    ASSERT_TRUE(panel.wait_connected());
    close(fd);
    ASSERT_TRUE(panel.wait_until([&] { return !panel.connected(); }));
  }

  DevFd fd("/dev/glcd", O_RDWR);
  ASSERT_GE(fd.get(), 0);
  EXPECT_EQ(dev_ioctl_value(fd.get(), 12, 1), 0);
  EXPECT_EQ(panel.connections(), 3u);
  EXPECT_EQ(panel.count(), 1u);
  EXPECT_EQ(panel.frame_count(), 0u);
}

namespace {

// A device that misbehaves at a socket node: it never accepts, accepts and
// never answers, or accepts and hangs up at once.
enum class misbehaviour { never_accepts, never_answers, hangs_up };

class BadDevice {
 public:
  BadDevice(const std::string &path, misbehaviour how)
      : listen_(sim::listen_unix(path)), stop_(sim::make_wake_fd()) {
    if (how == misbehaviour::never_accepts) return;
    thread_ = std::thread([this, how] {
      for (;;) {
        pollfd p[2] = {{listen_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        if (poll(p, 2, -1) < 0 || (p[1].revents & POLLIN) != 0) return;
        sim::UniqueFd conn(accept(listen_.get(), nullptr, nullptr));
        if (how == misbehaviour::never_answers) held_.push_back(std::move(conn));
      }
    });
  }
  ~BadDevice() {
    sim::wake(stop_.get());
    if (thread_.joinable()) thread_.join();
  }
  BadDevice(const BadDevice &) = delete;
  BadDevice &operator=(const BadDevice &) = delete;

 private:
  sim::UniqueFd listen_;
  sim::UniqueFd stop_;
  std::vector<sim::UniqueFd> held_;  // connections kept open, never answered
  std::thread thread_;
};

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const char *value) : name_(name) {
    if (const char *old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

 private:
  const char *name_;
  std::optional<std::string> old_;
};

}  // namespace

// A device that gives no reply, at any size of request, fails that request
// with EIO and a log line within the time limit, and does not wedge the
// caller; once a working device is back at the node, the same descriptor is
// served again.
TEST(VirtualDevice, UnansweredRequestFailsInTimeAndTheDeviceIsReconnected) {
  DeviceRoot root({.panel = false, .keypad = false, .gpio = false});
  const ScopedEnv limit("UISVR_VDEV_TIMEOUT_MS", "200");
  const std::string path = root.file("/dev/vdev");
  struct Case {
    const char *what;
    misbehaviour how;
    size_t size;          // bytes written
    const char *message;  // in the log line
  };
  const Case cases[] = {
      {"accepts, never answers", misbehaviour::never_answers, 5, "no reply within 200 ms"},
      {"accepts, never answers a frame", misbehaviour::never_answers, sim::panel_frame_bytes,
       "no reply within 200 ms"},
      {"never accepts a frame", misbehaviour::never_accepts, sim::panel_frame_bytes,
       "no reply within 200 ms"},
      {"hangs up", misbehaviour::hangs_up, 5, "connection closed by the device"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<BadDevice> bad(std::in_place, path, c.how);
    DevFd fd("/dev/vdev", O_RDWR);
    ASSERT_GE(fd.get(), 0) << strerror(errno);
    const std::vector<uint8_t> data(c.size, 0x2a);
    testing::internal::CaptureStderr();
    errno = 0;
    EXPECT_EQ(dev_write(fd.get(), data.data(), data.size()), -1);
    EXPECT_EQ(errno, EIO);
    // Nothing listens at the node for a moment: a request in between fails
    // without waiting, and says so once.
    bad.reset();
    unlink(path.c_str());
    EXPECT_EQ(dev_ioctl_value(fd.get(), 12, 1), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(dev_ioctl_value(fd.get(), 12, 1), -1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot reconnect"), log.rfind("cannot reconnect")) << log;

    sim::VirtualDevice good(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dev_ioctl_value(fd.get(), 12, 1), 0);
    EXPECT_EQ(dev_write(fd.get(), data.data(), data.size()), static_cast<ssize_t>(data.size()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("reconnected"), std::string::npos);
    EXPECT_EQ(good.count(), 2u);
  }
}

// The device process dies and a new one comes up at the node: the server's
// descriptor is served by the new one from its next request on.
TEST(VirtualDevice, PanelThatDiedAndCameBackIsServedAgain) {
  DeviceRoot root({.panel = false, .keypad = false, .gpio = false});
  const std::string path = root.file("/dev/vdev");
  auto first = std::make_unique<sim::VirtualDevice>(path);
  DevFd fd("/dev/vdev", O_RDWR);
  ASSERT_GE(fd.get(), 0);
  EXPECT_EQ(dev_ioctl_value(fd.get(), 12, 1), 0);
  first.reset();

  testing::internal::CaptureStderr();
  EXPECT_EQ(dev_ioctl_value(fd.get(), 12, 1), -1);
  EXPECT_EQ(errno, EIO);
  sim::VirtualDevice second(path);
  EXPECT_EQ(dev_ioctl_value(fd.get(), 12, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("connection closed by the device"),
            std::string::npos);
  ASSERT_EQ(second.count(), 1u);
  EXPECT_EQ(second.records()[0].word(0), 0);
}

// Without a device root a socket at a device path is not a virtual device:
// it is opened as open(2) would, which fails, and nothing connects to it.
TEST(VirtualDevice, SocketIsAVirtualDeviceOnlyUnderADeviceRoot) {
  DeviceRoot root({.panel = false, .keypad = false, .gpio = false});
  const std::string path = root.file("/dev/sock");
  sim::VirtualDevice device(path);
  {
    DevFd rooted("/dev/sock", O_WRONLY | O_NONBLOCK);
    EXPECT_GE(rooted.get(), 0);
    ASSERT_TRUE(device.wait_connected());
  }
  for (const char *unrooted : {static_cast<const char *>(nullptr), ""}) {
    SCOPED_TRACE(unrooted == nullptr ? "unset" : "empty");
    const ScopedEnv env("UISVR_ROOT", "");
    if (unrooted == nullptr) unsetenv("UISVR_ROOT");
    errno = 0;
    EXPECT_EQ(dev_open(path.c_str(), O_WRONLY | O_NONBLOCK), -1);
    EXPECT_EQ(errno, ENXIO);
  }
  EXPECT_EQ(device.connections(), 1u);
}
