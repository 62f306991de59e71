// Socket watching of the event loop.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "runtime/control.h"
#include "runtime/runtime.h"

namespace {

// The context of a registration: the loop hands its address back to the callback, so it must
// outlive the registration.
struct Watch {
  int fd;
  std::vector<int> events;  // events handed to each callback
  Watch *close_other;       // closes that one's descriptor from the callback
};

void on_sock(void *context, int events) {
  auto *w = static_cast<Watch *>(context);
  w->events.push_back(events);
  char scrap[16];
  // Takes the waiting bytes out, so that the descriptor does not stay readable for the next turn.
  if (events & SOCK_EV_READ) (void)!read(w->fd, scrap, sizeof(scrap));
  if (w->close_other != nullptr) {
    // Unregistering comes before the close, while the number still means this socket.
    unregister_sock(w->close_other->fd, w->close_other, on_sock);
    close(w->close_other->fd);
    w->close_other = nullptr;
  }
}

// Gives each test a connected pair: pair_[0] is the end the loop watches, pair_[1] the peer the
// test writes to or closes.
class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_use_manual_clock();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
  }
  void TearDown() override {
    // An end closed during a test must be set to -1 there, or its number would be closed twice.
    for (int fd : pair_)
      if (fd >= 0) close(fd);
  }
  int pair_[2] = {-1, -1};
};

TEST_F(EventLoopTest, ReadableEventsReachTheCallback) {
  Watch w{pair_[0], {}, nullptr};
  ASSERT_EQ(register_sock(pair_[0], SOCK_EV_READ, &w, on_sock), 0);
  EXPECT_EQ(app_step(0), 0);
  ASSERT_EQ(write(pair_[1], "x", 1), 1);
  EXPECT_EQ(app_step(1000), 1);
  EXPECT_EQ(w.events, std::vector<int>{SOCK_EV_READ});
}

TEST_F(EventLoopTest, ASecondRegistrationReplacesTheMask) {
  Watch w{pair_[0], {}, nullptr};
  ASSERT_EQ(write(pair_[1], "x", 1), 1);  // readable and writable
  register_sock(pair_[0], SOCK_EV_READ, &w, on_sock);
  // Were the two masks merged, the one callback would get both bits, as the socket is ready for
  // both.
  register_sock(pair_[0], SOCK_EV_WRITE, &w, on_sock);
  app_step(1000);
  EXPECT_EQ(w.events, std::vector<int>{SOCK_EV_WRITE});
}

TEST_F(EventLoopTest, HangUpIsReportedAsEight) {
  Watch w{pair_[0], {}, nullptr};
  register_sock(pair_[0], SOCK_EV_READ, &w, on_sock);
  close(pair_[1]);
  pair_[1] = -1;
  app_step(1000);
  ASSERT_EQ(w.events.size(), 1u);
  // The closed peer makes the socket readable (end of file) as well as hung up, so the hang-up bit
  // comes although only reading was asked for.
  EXPECT_EQ(w.events[0], SOCK_EV_READ | SOCK_EV_HANGUP);
}

TEST_F(EventLoopTest, UnregisteredDescriptorGetsNoCallback) {
  Watch w{pair_[0], {}, nullptr};
  register_sock(pair_[0], SOCK_EV_READ, &w, on_sock);
  ASSERT_EQ(unregister_sock(pair_[0], &w, on_sock), 0);
  ASSERT_EQ(write(pair_[1], "x", 1), 1);
  EXPECT_EQ(app_step(0), 0);
  EXPECT_TRUE(w.events.empty());
  EXPECT_EQ(unregister_sock(pair_[0], &w, on_sock), -1);
}

// Two descriptors are ready in one turn; whichever callback runs first
// closes the other descriptor and a new socket takes over its number. The
// event gathered for the closed descriptor must not reach the new one.
Watch g_fresh{-1, {}, nullptr};
int g_fresh_peer = -1;

// Closes the other watch's descriptor and registers a fresh, silent socket under the same number.
// The fd of -1 it leaves behind tells the test which of the two was closed.
void close_and_reuse(void *context, int events) {
  auto *w = static_cast<Watch *>(context);
  w->events.push_back(events);
  Watch *other = w->close_other;
  if (other == nullptr || other->fd < 0) return;
  int number = other->fd;
  unregister_sock(number, other, close_and_reuse);
  close(number);
  other->fd = -1;
  w->close_other = nullptr;
  int fresh[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fresh), 0);
  ASSERT_EQ(fresh[0], number);  // the lowest free number comes back
  g_fresh.fd = fresh[0];
  g_fresh_peer = fresh[1];
  register_sock(fresh[0], SOCK_EV_READ, &g_fresh, on_sock);
}

TEST_F(EventLoopTest, EventsOfADescriptorClosedInTheSameTurnAreDropped) {
  int other[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
  Watch a{pair_[0], {}, nullptr}, b{other[0], {}, nullptr};
  // Each points at the other, so the test holds whichever callback the loop runs first.
  a.close_other = &b;
  b.close_other = &a;
  register_sock(a.fd, SOCK_EV_READ, &a, close_and_reuse);
  register_sock(b.fd, SOCK_EV_READ, &b, close_and_reuse);
  ASSERT_EQ(write(pair_[1], "x", 1), 1);
  ASSERT_EQ(write(other[1], "y", 1), 1);
  app_step(1000);
  // If a runs first, it has one event and b none, as b's was dropped; the other order gives the
  // same sum.
  EXPECT_EQ(a.events.size() + b.events.size(), 1u);
  // Nothing was ever written to the fresh socket, so an event here could only be the stale one.
  EXPECT_TRUE(g_fresh.events.empty());
  // That number now belongs to g_fresh and is closed below, so TearDown must leave it alone.
  if (a.fd < 0) pair_[0] = -1;  // closed by the callback
  if (b.fd >= 0) close(b.fd);
  close(other[1]);
  if (g_fresh.fd >= 0) close(g_fresh.fd);
  if (g_fresh_peer >= 0) close(g_fresh_peer);
}

}  // namespace
