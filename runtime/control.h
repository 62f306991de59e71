// Control of the event loop from outside it: stepping it from a test, ending
// it, and moving the manual clock: for tests and the simulator; the server
// itself moves the manual clock only for the clock socket (clock_socket.cpp).
#pragma once

#include <cstdint>

// Runs one turn of the loop: waits at most `timeout_ms` (0: no wait) for
// descriptor events, runs their callbacks, then the timers that are due.
// Returns the number of callbacks run.
int app_step(int timeout_ms);

// Makes app_run return after the callback that is running.
void app_stop();

// Switches to the manual clock (see runtime/clock.h).
void app_use_manual_clock(int64_t epoch_s = 1000000);

// Moves the manual clock on by `ms`, running every timer that comes due on
// the way, in order of due time, with the clock standing at its due time.
void app_advance(int64_t ms);

// Steps the manual clock's time of day by `seconds`, forwards or back, and
// leaves the timer clock where it stands: a clock set by SNTP.
void app_step_time_of_day(int64_t seconds);

// Drops every registration and timer: a fresh loop for the next server.
void app_reset();
