// The runtime's one clock, for timers and for the time of day.
//
// In the running server it is the real clock. Tests switch it to a manual
// clock that moves only when they advance it (runtime/control.h), so every
// timeout and every hold of a key is tested in milliseconds.
#pragma once

#include <sys/time.h>

#include <cstdint>

// Milliseconds on the monotonic timer clock.
int64_t clock_now_ms();

// Time of day, as gettimeofday(tv, nullptr) gives it; follows the manual clock
// in tests.
int app_gettimeofday(struct timeval *tv);

// Blocks for `seconds`; on the manual clock it moves the clock on instead.
void app_sleep(unsigned seconds);

// Manual clock control: from now on the clock stands at `start_ms` (timer
// clock) and `epoch_s` seconds of time of day, and moves only by
// clock_set_ms. Used by runtime/control.h.
void clock_use_manual(int64_t start_ms, int64_t epoch_s);
bool clock_is_manual();
void clock_set_ms(int64_t now_ms);
