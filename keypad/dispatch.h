// Key dispatch: from the keypad device to the foreground client, by the
// screen mode of its connection. Keys reach the client as 'K' packets; an
// input screen also edits its input line and sends the typed text ('I'),
// a menu sends the chosen line ('C'); the key 'R' goes to the base
// connection.
#pragma once

#include "core/uisvr.h"

// Socket callback of the keypad device: one scan-code byte per call.
void uisvr_keypad_callback(void *ctx, int events);

// The keypad device ended (a hang-up, ENODEV). A device that can come back
// (board.h: keys_lost) is closed and looked for again each second, and this
// gives true; false: nothing was done, the caller gives it up.
bool uisvr_keypad_lost(uisvr_ctx *ctx);

// Acts on one scan-code byte for the foreground connection.
void uisvr_process_input(uisvr_ctx *ctx, int scan);

// Acts on one key character (already mapped) for the foreground connection;
// also the way to the scroll characters, which this keypad never gives.
void uisvr_dispatch_key(uisvr_ctx *ctx, int key);
