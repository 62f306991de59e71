// Scan codes to key characters, with the Fcn modifier and the reset key.
//
// A scan code is one byte per key transition: the press code (bit 7 clear)
// or the release code (bit 7 set). The Fcn key arms a 1500 ms modifier that
// changes what the digit pad gives; holding the reset key (press code 0x03)
// for 11 seconds or more, by whole seconds of the time of day, starts the
// factory reset.
#pragma once

#include "core/uisvr.h"

// The key character of the clear key's release (scan code 0x92).
constexpr int KEY_CLEAR_RELEASE = 193;

// The key character for `scan` (its low 8 bits), or 0. May run the whole
// factory reset before it returns.
int keycode_vantoli(uisvr_ctx *ctx, int scan);

// Callback of fcn_timer: the Fcn modifier ends.
void fcn_pressed_timeout(void *ctx);
