// The manual clock moved by another process over UISVR_CLOCK_SOCKET: the
// test plays that process on a listening socket and steps the loop itself.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/clock.h"
#include "runtime/control.h"
#include "runtime/runtime.h"

namespace {

std::vector<int64_t> g_fired_at;

void on_timer(void *) { g_fired_at.push_back(clock_now_ms()); }

class ClockSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/clock-socket-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    path_ = dir_ + "/clock";
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path_.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(listen_fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listen_fd_, 1), 0);
    setenv("UISVR_CLOCK_SOCKET", path_.c_str(), 1);
  }
  void TearDown() override {
    if (peer_ >= 0) close(peer_);
    close(listen_fd_);
    unlink(path_.c_str());
    rmdir(dir_.c_str());
    unsetenv("UISVR_CLOCK_SOCKET");
  }
  void connect_server() {
    ASSERT_EQ(clock_socket_start(), 0);
    peer_ = accept(listen_fd_, nullptr, nullptr);
    ASSERT_GE(peer_, 0);
  }
  // Sends one request, lets the loop handle it, returns the answer.
  int64_t advance(int64_t ms) {
    unsigned char out[8];
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(static_cast<uint64_t>(ms) >> (8 * i));
    EXPECT_EQ(write(peer_, out, 4), 4);  // in two pieces: the server gathers them
    app_step(1000);
    EXPECT_EQ(write(peer_, out + 4, 4), 4);
    app_step(1000);
    unsigned char in[8];
    EXPECT_EQ(read(peer_, in, 8), 8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
    return static_cast<int64_t>(v);
  }
  std::string dir_, path_;
  int listen_fd_ = -1;
  int peer_ = -1;
};

TEST_F(ClockSocketTest, AdvancesRunDueTimersInOrderAndAnswerTheClock) {
  connect_server();
  EXPECT_TRUE(clock_is_manual());
  int every = create_timer(300, nullptr, on_timer);
  start_timer(every, TIMER_PERIODIC);
  EXPECT_EQ(advance(0), 0);
  EXPECT_EQ(advance(1000), 1000);
  EXPECT_EQ(g_fired_at, (std::vector<int64_t>{300, 600, 900}));
  EXPECT_EQ(advance(86400001), -1);  // more than a day: refused, nothing moves
  EXPECT_EQ(advance(-5), -1);
  EXPECT_EQ(g_fired_at.size(), 3u);
  EXPECT_EQ(advance(200), 1200);
  EXPECT_EQ(g_fired_at.back(), 1200);
}

TEST_F(ClockSocketTest, ControllerGoneLeavesTheClockStanding) {
  connect_server();
  close(peer_);
  peer_ = -1;
  app_step(1000);  // the hang-up is handled and logged
  const int64_t before = clock_now_ms();
  app_step(0);
  EXPECT_EQ(clock_now_ms(), before);
}

// A controller that sends requests and never reads the answers: once its
// socket is full the server gives it a second, then drops it with one log
// line, and the clock stands where it was, as when the controller goes away.
// (Without the limit the server waits in its write for good; the watchdog
// then reads the answers, so that the test ends and fails.)
TEST_F(ClockSocketTest, AControllerThatReadsNoAnswersIsDropped) {
  connect_server();
  std::mutex m;
  std::condition_variable done_cv;
  bool done = false;
  std::atomic<bool> watchdog_read{false};
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (done_cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) return;
    watchdog_read = true;
    lock.unlock();
    char sink[4096];
    while (recv(peer_, sink, sizeof sink, 0) > 0) {
    }
  });
  ::testing::internal::CaptureStderr();
  const unsigned char one_ms[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  long sent = 0;
  bool gone = false;
  for (long turn = 0; turn < 1000000 && !gone && !watchdog_read; ++turn) {
    const ssize_t w = send(peer_, one_ms, sizeof one_ms, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (w == sizeof one_ms) ++sent;
    gone = w < 0 && (errno == EPIPE || errno == ECONNRESET);
    app_step(0);
  }
  const int64_t stands_at = clock_now_ms();
  for (int k = 0; k < 10; ++k) app_step(0);
  const std::string log = ::testing::internal::GetCapturedStderr();
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  done_cv.notify_all();
  shutdown(peer_, SHUT_RDWR);  // ends the watchdog's read
  watchdog.join();
  EXPECT_FALSE(watchdog_read) << "the server waited on the controller";
  EXPECT_TRUE(gone);
  EXPECT_GT(sent, 100) << "dropped before its socket could be full";
  const size_t line = log.find("clock socket not read by its controller for 1 s: the clock stands still");
  EXPECT_NE(line, std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
  EXPECT_TRUE(clock_is_manual());
  EXPECT_EQ(clock_now_ms(), stands_at);
  EXPECT_LE(stands_at, sent);
}

TEST_F(ClockSocketTest, NoListenerIsAnError) {
  setenv("UISVR_CLOCK_SOCKET", (dir_ + "/nobody").c_str(), 1);
  EXPECT_EQ(clock_socket_start(), -1);
  unsetenv("UISVR_CLOCK_SOCKET");
  EXPECT_EQ(clock_socket_start(), 0);  // unset: the real clock, nothing to do
  EXPECT_FALSE(clock_is_manual());
}

}  // namespace
