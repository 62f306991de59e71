// The screen as a whole: start-up of the display, the volume indicator, the
// redraw of the foreground connection's screen.
#pragma once

#include "core/uisvr.h"

// The volume level shown by every refresh; negative: none (-1 at start).
extern int show_vol_state;

// Opens the panel (the process ends with status 1 if it cannot), makes the
// long-lived windows and shows the start picture.
void ac_windows_init();

// Draws the volume box with `level` (0 to 255) of its five bars red; does not
// send the frame.
void show_vol_icon(int level);

// Draws the foreground connection's screen and sends the frame.
void oled_refresh(uisvr_ctx *ctx);

// The redraw that the rest of the server asks for.
void uisvr_update_screen(uisvr_ctx *ctx);
