// Timers on the manual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/clock.h"
#include "runtime/control.h"
#include "runtime/runtime.h"

namespace {

// Each fire records the timer's tag and the clock at that moment.
struct Fire {
  int tag;
  int64_t at;
  // Lets EXPECT_EQ compare whole vectors of fires, so a missing, extra or misplaced fire fails the
  // test.
  bool operator==(const Fire &) const = default;
};
// The callback is a plain function that gets just its context, so the fires are gathered here;
// SetUp empties it between tests.
std::vector<Fire> g_fired;

// The timer is given this object's address as its context, so the object must stay in place for as
// long as its timer can fire.
struct Tagged {
  int tag;
  int handle;   // set after create_timer
  int stop_at;  // stop the own timer on this fire count (0: never)
  int fires;
};

void on_timer(void *context) {
  auto *t = static_cast<Tagged *>(context);
  g_fired.push_back({t->tag, clock_now_ms()});
  // The count is raised before the comparison, so stop_at 3 stops the timer during its third fire,
  // and 0 never matches because the count is at least 1 by then.
  if (++t->fires == t->stop_at) stop_timer(t->handle);
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_use_manual_clock();
    g_fired.clear();
  }
  // Keeps the handle in the context too, since the callback needs it to stop its own timer.
  int make(Tagged &t, int interval) {
    t.handle = create_timer(interval, &t, on_timer);
    return t.handle;
  }
};

TEST_F(TimerTest, OneShotFiresOnceAtItsInterval) {
  Tagged a{1, 0, 0, 0};
  ASSERT_NE(make(a, 1000), 0);
  app_advance(5000);  // created stopped: nothing
  EXPECT_TRUE(g_fired.empty());
  start_timer(a.handle, TIMER_ONCE);
  app_advance(999);
  EXPECT_TRUE(g_fired.empty());
  app_advance(5000);
  // Started at 5000 with an interval of 1000, it is due at 6000. The last advance runs on to
  // 10999, yet the fire records 6000: the clock stands at the due time while the callback runs.
  EXPECT_EQ(g_fired, (std::vector<Fire>{{1, 6000}}));
}

TEST_F(TimerTest, StartRestartsARunningTimer) {
  Tagged a{1, 0, 0, 0};
  make(a, 1000);
  start_timer(a.handle, TIMER_ONCE);
  app_advance(600);
  start_timer(a.handle, TIMER_ONCE);  // due now at 1600, not 1000
  // This ends at 2000, past both due times, so a first start still pending would show as a second
  // fire.
  app_advance(1400);
  EXPECT_EQ(g_fired, (std::vector<Fire>{{1, 1600}}));
}

TEST_F(TimerTest, StopIsHarmlessOnStoppedAndZeroHandles) {
  Tagged a{1, 0, 0, 0};
  make(a, 100);
  // Stopping a timer that is not running succeeds with 0, while handle 0 and the unknown handle 99
  // are refused with -1.
  EXPECT_EQ(stop_timer(a.handle), 0);
  start_timer(a.handle, TIMER_ONCE);
  stop_timer(a.handle);
  stop_timer(a.handle);
  EXPECT_EQ(stop_timer(0), -1);
  EXPECT_EQ(start_timer(0, TIMER_ONCE), -1);
  EXPECT_EQ(start_timer(99, TIMER_ONCE), -1);
  app_advance(1000);
  EXPECT_TRUE(g_fired.empty());
}

TEST_F(TimerTest, PeriodicRunsUntilItsCallbackStopsIt) {
  Tagged a{1, 0, 3, 0};
  make(a, 1500);
  start_timer(a.handle, TIMER_PERIODIC);
  app_advance(10000);
  // Ten seconds have room for six fires; three are recorded because the callback stopped the timer
  // from inside its own fire.
  EXPECT_EQ(g_fired, (std::vector<Fire>{{1, 1500}, {1, 3000}, {1, 4500}}));
}

TEST_F(TimerTest, DueTimersFireInOrderOfDueTimeThenStartOrder) {
  Tagged a{1, 0, 0, 0}, b{2, 0, 0, 0}, c{3, 0, 0, 0};
  make(a, 300);
  make(b, 100);
  make(c, 300);
  // Timers 3 and 1 are both due at 300. 3 was created after 1 but is started before it, and fires
  // first, so the order of creation does not decide.
  start_timer(c.handle, TIMER_ONCE);
  start_timer(a.handle, TIMER_ONCE);
  start_timer(b.handle, TIMER_ONCE);
  app_advance(1000);
  EXPECT_EQ(g_fired, (std::vector<Fire>{{2, 100}, {3, 300}, {1, 300}}));
}

TEST_F(TimerTest, AStepRunsTimersThatCameDue) {
  Tagged a{1, 0, 0, 0};
  make(a, 200);
  start_timer(a.handle, TIMER_ONCE);
  clock_set_ms(clock_now_ms() + 250);  // the clock moved without running timers
  // The timer was due at 200 and the clock is already at 250; a step that waits for nothing still
  // runs it and returns 1.
  EXPECT_EQ(app_step(0), 1);
  EXPECT_EQ(g_fired.size(), 1u);
}

TEST(ClockTest, TimeOfDayAndSleepFollowTheManualClock) {
  app_use_manual_clock(100);
  timeval tv{};
  app_gettimeofday(&tv);
  EXPECT_EQ(tv.tv_sec, 100);
  app_advance(10999);
  app_gettimeofday(&tv);
  // The clock starts at 100 seconds, so 10999 ms later it is at 110999 ms: 110 seconds and 999000
  // microseconds.
  EXPECT_EQ(tv.tv_sec, 110);
  EXPECT_EQ(tv.tv_usec, 999000);
  int64_t before = clock_now_ms();
  app_sleep(4);  // no real wait on the manual clock
  EXPECT_EQ(clock_now_ms() - before, 4000);
}

}  // namespace
