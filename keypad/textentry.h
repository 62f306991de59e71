// Text entry on input screens: DTMF digits and multi-tap letters.
#pragma once

// Callback of char_timer: commits the pending multi-tap character.
void char_input(void *ctx);
