// What the last refresh drew from, so that a key that changed only the input
// line redraws that line alone.
#pragma once

#include "core/uisvr.h"

// Keeps what the refresh just made drew from: the connection, its mode and
// text, the volume box, the band's height, and the frame's reach count.
void remember_screen(const uiconn_rec *conn);

// In a refresh that uisvr_update_input asked for: when everything but the
// input line is as the last refresh drew it and nothing else reached the
// frame since, draws the line alone and is true; otherwise false, nothing
// drawn.
bool redraw_only_input(const uiconn_rec *conn);
