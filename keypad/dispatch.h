// Key dispatch: from the keypad device to the foreground client.
#pragma once

// Socket callback of the keypad device.
void uisvr_keypad_callback(void *ctx, int events);
