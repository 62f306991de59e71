// The menu cursor and the text view: steps down and up, the menu steps with
// wrap-around, the auto-repeat of the scroll keys, and the cursor trace.
#pragma once

#include <cstdint>

#include "core/uisvr.h"

// `menu_line_no`: the selected menu line as the scroll keys count it; a new
// menu sets it to 1.
int get_menu_line_no();
void set_menu_line_no(int line);

// `scroll_dir`: the direction of the menu auto-repeat, 1 up, 0 down; set by
// the scroll key that starts it.
void set_scroll_dir(int dir);

// One step of the cursor down; 1 when it moved inside the top six rows.
int line_down(uiconn_rec *conn);

// One step of the cursor up (never onto the title line); always 0.
int line_up(uiconn_rec *conn);

// n steps down or up (none when n is 0 or less), with the positions, the
// text screen and the trace lines that n single steps give, and no more work
// than the text holds steps. Returns the steps that changed something.
int lines_down(uiconn_rec *conn, int64_t n);
int lines_up(uiconn_rec *conn, int64_t n);

// The menu steps of the scroll keys, wrapping at the ends of the menu.
void menu_step_down(uiconn_rec *conn);
void menu_step_up(uiconn_rec *conn);

// Prints the foreground text screen and logs the cursor row.
void set_cursor(uisvr_ctx *ctx, int cursor_pos);

// Callback of scroll_timer: one step of menu auto-repeat.
void menu_scrolling(void *ctx);
