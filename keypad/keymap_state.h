// The key map's state, for tests and fuzzing: read from outside, and reset
// between inputs. Not used by the server.
#pragma once

#include <sys/time.h>

#include "core/uisvr.h"

// The state of the map, kept in keymap.cpp and read here:
int get_fcn_pressed();     // `fcn_pressed`: the Fcn modifier is active
timeval get_tv1();         // `tv1`: the last press of the reset key (or a too-short hold's release)
timeval get_tv2();         // `tv2`: the last release of the reset key
int get_hld_start();       // `hld_start`: toggled by each press of the reset key
int get_hld_inprogress();  // `hld_inprogress`: set by a digit-pad key while hld_start is set

// Ends the Fcn modifier and clears hld_start and hld_inprogress, as start-up
// leaves them; for a fuzzer that runs input after input in one process.
void keymap_reset_modifiers(uisvr_ctx *ctx);
