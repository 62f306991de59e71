// Control of the event loop from outside it: stepping it from a test, ending
// it, and moving the manual clock. Not used by the server itself.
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

// Drops every registration and timer: a fresh loop for the next server.
void app_reset();
