// Scan codes to key characters, with the Fcn modifier and the reset key.
#pragma once

#include "server/uisvr.h"

// The key character for scan code `scan`, or 0.
int keycode_vantoli(uisvr_ctx *ctx, int scan);

// Callback of fcn_timer: the Fcn modifier ends.
void fcn_pressed_timeout(void *ctx);
