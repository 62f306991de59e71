// The backlight: one GPIO line, switched on at start-up, on every keypad
// event and on every step of menu auto-scrolling.
#pragma once

#include <cstdint>

#include "core/uisvr.h"

// Drives the backlight line to `on` (1 on, 0 off); 0, or -1 when the GPIO
// device cannot be opened or refuses the request.
int back_light(uint8_t on);

// back_light(1), while the context's backlight_auto is set.
void turn_on_backlight(uisvr_ctx *ctx);

// back_light(0), while backlight_auto is set; callback of backlight_timer.
void turn_off_backlight(void *ctx);
