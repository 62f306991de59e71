// The timer clock and the time of day: real, real and faster, or manual.
#include "runtime/clock.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/log_write.h"

namespace {

bool g_manual = false;
int64_t g_manual_ms = 0;      // manual timer clock
int64_t g_manual_epoch_ms = 0;  // time of day at manual timer clock 0

constexpr int64_t max_speed = 1000;

int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A fast real clock: both clocks start where the system's stood at the first
// use and from then on move `speed` times as fast.
struct fast_clock {
  int64_t speed = 1;
  int64_t mono_origin_ns = 0;  // monotonic clock at the first use
  int64_t tod_origin_us = 0;   // time of day then, in microseconds
};

int64_t read_speed() {
  const char *text = getenv("UISVR_CLOCK_SPEED");
  if (text == nullptr || *text == '\0') return 1;
  char *end = nullptr;
  errno = 0;
  long value = strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > max_speed) {
    log_print(STDERR_FILENO, "UISVR_CLOCK_SPEED=%s is not a factor from 1 to %lld: the clock runs at 1\n",
            text, static_cast<long long>(max_speed));
    return 1;
  }
  return value;
}

const fast_clock &real_clock() {
  static const fast_clock clock = [] {
    fast_clock c;
    c.speed = read_speed();
    c.mono_origin_ns = monotonic_ns();
    timeval tv{};
    gettimeofday(&tv, nullptr);
    c.tod_origin_us = static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
    return c;
  }();
  return clock;
}

// Nanoseconds of fast time since the origin.
int64_t fast_elapsed_ns(const fast_clock &c) { return (monotonic_ns() - c.mono_origin_ns) * c.speed; }

}  // namespace

int64_t clock_now_ms() {
  if (g_manual) return g_manual_ms;
  const fast_clock &c = real_clock();
  if (c.speed == 1) return monotonic_ns() / 1000000;
  return c.mono_origin_ns / 1000000 + fast_elapsed_ns(c) / 1000000;
}

int app_gettimeofday(struct timeval *tv) {
  if (!g_manual) {
    const fast_clock &c = real_clock();
    if (c.speed == 1) return gettimeofday(tv, nullptr);
    int64_t us = c.tod_origin_us + fast_elapsed_ns(c) / 1000;
    tv->tv_sec = static_cast<time_t>(us / 1000000);
    tv->tv_usec = static_cast<suseconds_t>(us % 1000000);
    return 0;
  }
  int64_t ms = g_manual_epoch_ms + g_manual_ms;
  tv->tv_sec = static_cast<time_t>(ms / 1000);
  tv->tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  return 0;
}

void app_sleep(unsigned seconds) {
  if (g_manual) {
    g_manual_ms += static_cast<int64_t>(seconds) * 1000;
    return;
  }
  const int64_t speed = real_clock().speed;
  if (speed == 1) {
    sleep(seconds);
    return;
  }
  int64_t ns = static_cast<int64_t>(seconds) * 1000000000 / speed;
  timespec left{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  while (nanosleep(&left, &left) < 0 && errno == EINTR) {
  }
}

int clock_speed() { return static_cast<int>(real_clock().speed); }

int64_t clock_real_ms(int64_t clock_ms) {
  if (g_manual || clock_ms <= 0) return clock_ms;
  const int64_t speed = real_clock().speed;
  return (clock_ms + speed - 1) / speed;
}

void clock_use_manual(int64_t start_ms, int64_t epoch_s) {
  g_manual = true;
  g_manual_ms = start_ms;
  g_manual_epoch_ms = epoch_s * 1000 - start_ms;
}

bool clock_is_manual() { return g_manual; }

void clock_step_time_of_day(int64_t ms) { g_manual_epoch_ms += ms; }

void clock_set_ms(int64_t now_ms) {
  if (now_ms > g_manual_ms) g_manual_ms = now_ms;
}
