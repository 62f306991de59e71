// Text entry on input screens: DTMF digits, one per press, and multi-tap
// letters, where repeated presses of one key step through its group and the
// shown character is committed 1000 ms after the last press or at once by
// another key. The password modes show every committed character as 'X'.
#pragma once

#include "core/uisvr.h"

// The twelve groups of multi-tap entry, searched in this order; the first
// character of each is the key that owns it.
extern const char *const multitap_groups[12];

// Applies key character `key` to the foreground connection's input line. 0
// when it has redrawn the panel itself, 1 when the caller should.
int process_input_key(uiconn_rec *conn, int key);

// Commits the foreground connection's pending multi-tap character and
// redraws; callback of char_timer.
void char_input(void *ctx);

// Ends the typing of an input screen: keybuf is terminated at key_len and
// the count and the pending character cleared (the input line stays). True
// when the typed text holds at least one character.
bool finish_typed_text(uiconn_rec *conn);

// Whether a press of `key` continues the character `last`.
int same_key(int key, int last);

// The character after `last` in its group; `key` when nothing is pending.
int get_next_char(int key, int last);
