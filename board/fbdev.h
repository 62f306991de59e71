// A Linux frame buffer as the panel (UISVR_PANEL=fbdev:PATH).
#pragma once

#include "board/board.h"

// How the panel reaches a backlight class device, when one is chosen: its
// dim level and its power-down, each 1 to set, 0 to lift.
struct fbdev_backlight {
  int (*dim)(int on);
  int (*blank)(int on);
  bool can_dim;  // false: the backlight has no level between off and on
};

// Fills the panel's part of the table for the frame buffer at `path`
// (copied). `backlight` (kept) may be null: then the dim step dims the
// colours.
void fbdev_panel(board *b, const char *path, const fbdev_backlight *backlight);
