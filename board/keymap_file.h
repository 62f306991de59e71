// Key maps of input-event key codes to the terminal's scan codes.
//
// A key map is text, one mapping a line:
//   KEY_NAME_OR_CODE SCAN_CODE      e.g.  KEY_2 0x52
// The key is a name of <linux/input-event-codes.h> (KEY_... or BTN_...) or
// its number; the scan code is the terminal key's press code, 0x01 to 0x7f
// (decimal or 0x hex); its release code is the press code with bit 7 set.
// '#' starts a comment; blank lines are skipped. A key mapped twice is an
// error: a map says each key once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int KEYMAP_CODES = 0x300;  // key codes 0 to KEY_MAX (0x2ff)

// Input-event key code -> the terminal's press code, 0 where unmapped.
struct key_map {
  uint8_t press[KEYMAP_CODES];
};

// The names of the key codes (board/key_names.cpp): KEY_NAME_COUNT names
// without their KEY_ or BTN_ prefix, each followed by a NUL, one after the
// other, and their codes in the same order, with KEY_NAME_BUTTON set for a
// BTN_ name. Text and numbers, no pointers: the tables need no relocation and
// stay in read-only memory.
constexpr uint16_t KEY_NAME_BUTTON = 0x8000;
extern const char KEY_NAME_TEXT[];
extern const uint16_t KEY_NAME_CODES[];
extern const size_t KEY_NAME_COUNT;

// The code of a key's name, or -1.
int key_code_of(std::string_view name);

// Parses `text` into `map` (cleared first). 0, or -1 with the first bad
// line's number in `*bad_line` and what is wrong with it in `why` (`size`
// bytes, NUL-terminated).
int keymap_parse(std::string_view text, key_map *map, int *bad_line, char *why, size_t size);

// The map installed with the server, as text (board/default.keymap).
extern const char DEFAULT_KEYMAP[];
