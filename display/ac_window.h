// The screen as a whole: start-up of the display, the volume indicator, the
// redraw of the foreground connection's screen.
#pragma once

#include "core/uisvr.h"

#include "display/window.h"

// `show_vol_state`: the volume level shown by every refresh; negative: none
// (-1 at start).
int get_show_vol_state();
void set_show_vol_state(int state);

// The long-lived windows of the start screen, made by ac_windows_init (null
// before): in the title bar (display/title.h), the mute and call icons; the
// volume box.
window *get_mute_window();
window *get_pending_window();
window *get_vol_window();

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

// The redraw after a key that changed only the foreground connection's input
// line: the line alone when the screen is otherwise as the last refresh drew
// it, else a full refresh; the same frame either way.
void uisvr_update_input(uisvr_ctx *ctx);
