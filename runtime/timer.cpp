// Timers: a small table of one-shot and periodic timers on the runtime clock.
//
// A handle is the table index plus one, so 0 is never a timer. Starting a
// running timer restarts it; stopping is a flag, safe from any callback,
// the timer's own included.
#include <cstddef>
#include <cstdlib>

#include "runtime/clock.h"
#include "runtime/timer_list.h"
#include "runtime/runtime.h"

namespace {

struct app_timer {
  int interval;             // milliseconds
  void *context;            // handed to the callback
  timer_callback callback;  // runs at expiry
  bool running;             // started and not yet stopped or expired
  bool periodic;            // started in TIMER_PERIODIC mode
  int64_t due;              // expiry on the timer clock
  uint64_t order;           // start order: equal due times fire in it
};

app_timer *g_timers = nullptr;  // realloc'd, room for g_timer_room, g_timer_count used
size_t g_timer_count = 0;
size_t g_timer_room = 0;
uint64_t g_start_count = 0;

app_timer *timer_of(int handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > g_timer_count) return nullptr;
  return &g_timers[handle - 1];
}

}  // namespace

int create_timer(int interval, void *context, timer_callback callback) {
  if (callback == nullptr) return 0;
  if (g_timer_count == g_timer_room) {
    // Room doubles (from 16, the server's own count), so that start-up makes
    // no run of ever larger copies.
    const size_t room = g_timer_room == 0 ? 16 : 2 * g_timer_room;
    auto *grown = static_cast<app_timer *>(realloc(g_timers, room * sizeof(app_timer)));
    if (grown == nullptr) {
      __debug_log(LOG_FAILED, __func__, __FILE_NAME__, __LINE__, "out of memory for a timer");
      return 0;
    }
    g_timers = grown;
    g_timer_room = room;
  }
  g_timers[g_timer_count] = app_timer{interval < 1 ? 1 : interval, context, callback, false, false, 0, 0};
  return static_cast<int>(++g_timer_count);
}

int start_timer(int handle, int n) {
  app_timer *t = timer_of(handle);
  if (t == nullptr) return -1;
  t->running = true;
  t->periodic = (n == TIMER_PERIODIC);
  t->due = clock_now_ms() + t->interval;
  t->order = ++g_start_count;
  return 0;
}

int stop_timer(int handle) {
  app_timer *t = timer_of(handle);
  if (t == nullptr) return -1;
  t->running = false;
  return 0;
}

int64_t timers_next_due() {
  int64_t next = -1;
  for (size_t i = 0; i < g_timer_count; ++i) {
    const app_timer &t = g_timers[i];
    if (t.running && (next < 0 || t.due < next)) next = t.due;
  }
  return next;
}

int timers_run_due(int64_t now_ms) {
  int ran = 0;
  for (;;) {
    app_timer *first = nullptr;
    for (size_t i = 0; i < g_timer_count; ++i) {
      app_timer &t = g_timers[i];
      if (t.running && t.due <= now_ms &&
          (first == nullptr || t.due < first->due || (t.due == first->due && t.order < first->order)))
        first = &t;
    }
    if (first == nullptr) return ran;
    if (first->periodic) {
      // The next period; a loop held up for longer does not fire a burst.
      first->due += first->interval;
      if (first->due <= now_ms) first->due = now_ms + first->interval;
      first->order = ++g_start_count;
    } else {
      first->running = false;
    }
    // The callback may create timers and so move the table: copy first.
    timer_callback callback = first->callback;
    void *context = first->context;
    callback(context);
    ++ran;
  }
}

void timers_reset() {
  free(g_timers);
  g_timers = nullptr;
  g_timer_count = 0;
  g_start_count = 0;
}
