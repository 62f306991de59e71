// The runtime's one clock, for timers and for the time of day.
//
// In the running server it is the real clock. Tests switch it to a manual
// clock that moves only when they advance it (runtime/control.h), so every
// timeout and every hold of a key is tested in milliseconds.
//
// A real clock can also run faster: UISVR_CLOCK_SPEED=N in the environment (a
// whole factor, 1 to 1000, read once at the first use) makes timers, the time
// of day and app_sleep run N times faster, so the simulator's browser test
// sees the 30-second dim step in a few seconds. Unset, empty or not a valid
// factor: 1, the plain system clock.
//
// The runtime's own side of the clock. The server uses only the time
// functions of runtime/runtime.h; this header is for the runtime itself (and,
// through runtime/control.h, for tests and the simulator).
#pragma once

#include <cstdint>

#include "runtime/runtime.h"

// The speed factor of the real clock (UISVR_CLOCK_SPEED), 1 by default.
int clock_speed();

// Real milliseconds to wait for the timer clock to move on by `clock_ms`,
// rounded up so that a timer is due when the wait ends: `clock_ms` itself at
// speed 1. For the event loop's wait.
int64_t clock_real_ms(int64_t clock_ms);

// Manual clock control: from now on the clock stands at `start_ms` (timer
// clock) and `epoch_s` seconds of time of day, and moves only by
// clock_set_ms. Used by runtime/control.h.
void clock_use_manual(int64_t start_ms, int64_t epoch_s);
bool clock_is_manual();
void clock_set_ms(int64_t now_ms);
// Steps the manual time of day by `ms` (as SNTP does at boot); the timer
// clock stays.
void clock_step_time_of_day(int64_t ms);

// With UISVR_CLOCK_SOCKET=PATH in the environment: switches to the manual
// clock and lets the process listening on PATH move it
// (runtime/clock_socket.cpp). 0 when unset or connected, -1 (logged) when
// the socket cannot be reached.
int clock_socket_start();
