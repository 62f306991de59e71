// The terminal's own devices, the seam's default: each call fills one
// device's part of the table.
#pragma once

#include "board/board.h"

void terminal_panel(board *b);      // /dev/glcd
void terminal_keys(board *b);       // /dev/kbd
void terminal_backlight(board *b);  // line 7 of /dev/gpio
