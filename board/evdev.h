// A Linux input device as the keys (UISVR_KEYS=evdev:PATH), with a key map
// (UISVR_KEYMAP=FILE, keymap_file.h).
#pragma once

#include "board/board.h"

// Where the default map is installed; read when UISVR_KEYMAP is unset, and
// the built-in copy used when it is not there.
#ifndef UISVR_KEYMAP_INSTALLED
#define UISVR_KEYMAP_INSTALLED "/usr/share/uisvr/keymap"
#endif

// Fills the keys' part of the table for the input device at `path`
// (copied) with the key map of the file `keymap` (null: the default). A
// map that cannot be read or has a bad line is logged, and the keys then
// fail to open.
void evdev_keys(board *b, const char *path, const char *keymap);
