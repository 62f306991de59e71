// The backlight line.
#pragma once

#include "server/uisvr.h"

void turn_on_backlight(uisvr_ctx *ctx);

// Callback of backlight_timer.
void turn_off_backlight(void *ctx);
