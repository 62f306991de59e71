// The timer table, as the event loop sees it.
#pragma once

#include <cstdint>

// Due time of the earliest running timer on the timer clock, or -1.
int64_t timers_next_due();

// Runs every timer due at `now_ms`, earliest first; the number run.
int timers_run_due(int64_t now_ms);

// Forgets every timer.
void timers_reset();
