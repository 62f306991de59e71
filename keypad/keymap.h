// Scan codes to key characters, with the Fcn modifier and the reset key.
//
// A scan code is one byte per key transition: the press code (bit 7 clear)
// or the release code (bit 7 set). The Fcn key arms a 1500 ms modifier that
// changes what the digit pad gives; holding the reset key (press code 0x03)
// for 11 seconds or more, by whole seconds of the time of day, starts the
// factory reset.
#pragma once

#include <sys/time.h>

#include "core/uisvr.h"

extern int fcn_pressed;     // the Fcn modifier is active
extern timeval tv1;         // the last press of the reset key (or a too-short hold's release)
extern timeval tv2;         // the last release of the reset key
extern int hld_start;       // toggled by each press of the reset key
extern int hld_inprogress;  // set by a digit-pad key while hld_start is set

// The key character for `scan` (its low 8 bits), or 0. May run the whole
// factory reset before it returns.
int keycode_vantoli(uisvr_ctx *ctx, int scan);

// Callback of fcn_timer: the Fcn modifier ends.
void fcn_pressed_timeout(void *ctx);
