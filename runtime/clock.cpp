// The timer clock and the time of day, real or manual.
#include "runtime/clock.h"

#include <time.h>
#include <unistd.h>

namespace {

bool g_manual = false;
int64_t g_manual_ms = 0;      // manual timer clock
int64_t g_manual_epoch_ms = 0;  // time of day at manual timer clock 0

}  // namespace

int64_t clock_now_ms() {
  if (g_manual) return g_manual_ms;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int app_gettimeofday(struct timeval *tv) {
  if (!g_manual) return gettimeofday(tv, nullptr);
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
  sleep(seconds);
}

void clock_use_manual(int64_t start_ms, int64_t epoch_s) {
  g_manual = true;
  g_manual_ms = start_ms;
  g_manual_epoch_ms = epoch_s * 1000 - start_ms;
}

bool clock_is_manual() { return g_manual; }

void clock_set_ms(int64_t now_ms) {
  if (now_ms > g_manual_ms) g_manual_ms = now_ms;
}
