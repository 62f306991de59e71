// Menu cursor and text view steps.
#pragma once

#include "server/uisvr.h"

// The selected menu line as the scroll keys count it, 1 to menu_lines.
extern int menu_line_no;

// One step of the cursor down; 1 when it moved inside the top six rows.
int line_down(uiconn_rec *conn);

// Prints the foreground text screen and logs the cursor row.
void set_cursor(uisvr_ctx *ctx, int cursor_pos);

// Callback of scroll_timer: one step of menu auto-repeat.
void menu_scrolling(void *ctx);
