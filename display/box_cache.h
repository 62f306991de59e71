// The volume box's frame rows as last drawn, so that a redraw of the same box
// copies them instead of drawing it again.
#pragma once

#include "display/window.h"

// Copies the rows kept for `box` with `bars_on` bars lit into the frame, when
// the window's pixels are still those they were drawn from; false otherwise.
bool copy_kept_box(const window *box, int bars_on);

// Keeps the rows of `box` as the frame now holds them, drawn with `bars_on`
// bars lit (nothing kept when memory runs out or the box leaves the screen).
void keep_box(const window *box, int bars_on);
