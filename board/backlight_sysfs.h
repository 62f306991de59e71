// A backlight class device as the backlight
// (UISVR_BACKLIGHT=sysfs:/sys/class/backlight/NAME).
#pragma once

#include "board/board.h"
#include "board/fbdev.h"

// Fills the backlight's part of the table for the folder `path` (copied);
// `panel`, when not null, is filled with the dim and power-down steps that
// a frame-buffer panel asks of the same backlight.
void sysfs_backlight(board *b, const char *path, fbdev_backlight *panel);
