// The title bar: the title picture with "Extension <number>" on it.
#pragma once

struct window;  // display/window.h

// The title bar's window, made by ac_windows_init (display/ac_window.h; null
// before).
window *get_title_window();

// Reloads the title picture and draws the extension number over it; does not
// send the frame.
void uisvr_load_title();
