// Panel power: the dim and off steps after inactivity, the panel lock.
//
// After 30 seconds without a wake-up the panel is dimmed, after another 30 it
// is switched off. A key or "dison" lights it again and restarts the
// countdown; while a client holds the lock, the panel dims but stays on.
#pragma once

// Values of `oled_step`, the panel's place in the countdown; each step of
// the countdown lowers it by one, so 0 and below are off.
constexpr int OLED_STEP_LIT = 2;
constexpr int OLED_STEP_DIMMED = 1;

int get_oled_step();  // `oled_step`: OLED_STEP_LIT, OLED_STEP_DIMMED, or 0 or below: off
int get_oled_lock();  // `oled_lock`: non-zero while a client holds the panel lock

// Creates the countdown and lights the panel; once, at start-up, after the
// panel has been opened.
void oled_timer_init();

// Lights the panel at full brightness with the current frame and restarts
// the countdown.
void turn_on_oled();

// 0: dim levels and display off (the request's result); otherwise the bright
// levels and a frame push (0).
int oled_onoff(int on);

// Request 14 with the bright (non-zero) or the dim level set.
int oled_dot_current(int bright);

// Callback of oled_timer: the next power step.
void oled_display_off(void *ctx);

// 1 sets the panel lock, 0 clears it; either restarts the countdown.
void lock_oled_onoff(int lock);
