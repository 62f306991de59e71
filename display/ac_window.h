// The screen as a whole: start-up of the display, the redraw of the
// foreground connection's screen.
#pragma once

#include "server/uisvr.h"

// Opens the panel, makes the long-lived windows and shows the start picture.
void ac_windows_init();

// Draws the foreground connection's screen and sends the frame.
void oled_refresh(uisvr_ctx *ctx);

// The redraw that commands ask for.
void uisvr_update_screen(uisvr_ctx *ctx);
