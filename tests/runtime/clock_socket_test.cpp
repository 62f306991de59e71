// The manual clock moved by another process over UISVR_CLOCK_SOCKET: the
// test plays that process on a listening socket and steps the loop itself.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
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

TEST_F(ClockSocketTest, NoListenerIsAnError) {
  setenv("UISVR_CLOCK_SOCKET", (dir_ + "/nobody").c_str(), 1);
  EXPECT_EQ(clock_socket_start(), -1);
  unsetenv("UISVR_CLOCK_SOCKET");
  EXPECT_EQ(clock_socket_start(), 0);  // unset: the real clock, nothing to do
  EXPECT_FALSE(clock_is_manual());
}

}  // namespace
