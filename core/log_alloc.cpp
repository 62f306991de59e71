// Failed allocations in the log: the "FAILED" line the server has always
// given, then what the memory was for and how much, and no flood of them
// when memory stays short. In a second, the first ALLOC_LOG_BURST failures
// are logged; the rest are counted, and one line says how many once the
// flood ends: at the next allocation that succeeds (once a second) or the
// next failure of a later second. The seconds are the runtime's clock, so
// the tests move them with the manual clock.
#include <cstdint>

#include "core/log.h"

namespace {

constexpr int ALLOC_LOG_BURST = 10;      // failures logged in a second
constexpr int64_t ALLOC_LOG_WINDOW = 1000;  // ms

struct alloc_log_state {
  bool started;          // a window is open
  int64_t window_start;  // clock ms of its first failure
  int shown;             // failures logged in the window
  bool summed_up;        // a success in the window has given the count already
  long suppressed;       // failures not logged since the last count
  const char *module;    // where the last of them happened
  const char *function;
  int line;
};

alloc_log_state g_alloc_log{};

// The line for the failures not logged since the last one.
void log_suppressed() {
  alloc_log_state &s = g_alloc_log;
  __debug_log(LOG_FAILED, s.function, s.module, s.line, "%ld more allocation failures not logged", s.suppressed);
  s.suppressed = 0;
}

// A failure or a success at `now`: a window that has run its second ends,
// with the count of what it did not log.
void end_window_if_over(int64_t now) {
  alloc_log_state &s = g_alloc_log;
  if (!s.started || now - s.window_start < ALLOC_LOG_WINDOW) return;
  if (s.suppressed > 0) log_suppressed();
  s.started = false;
}

}  // namespace

void log_alloc_failed(const char *module, const char *function, int line, const char *what, size_t bytes) {
  alloc_log_state &s = g_alloc_log;
  const int64_t now = clock_now_ms();
  end_window_if_over(now);
  if (!s.started) s = {true, now, 0, false, 0, nullptr, nullptr, 0};
  if (s.shown < ALLOC_LOG_BURST) {
    ++s.shown;
    __debug_log(LOG_FAILED, function, module, line, "FAILED");
    __debug_log(LOG_FAILED, function, module, line, "no memory for %s: %zu bytes", what, bytes);
    return;
  }
  ++s.suppressed;
  s.module = module;
  s.function = function;
  s.line = line;
}

void log_alloc_done() {
  alloc_log_state &s = g_alloc_log;
  if (!s.started) return;
  end_window_if_over(clock_now_ms());
  if (s.suppressed > 0 && !s.summed_up) {
    log_suppressed();
    s.summed_up = true;
  }
}
