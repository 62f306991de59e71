// The terminal's keys by name, for the automation routes: each name stands
// for the press code of one key of the three-column keypad (its release is
// the same code with bit 7 set).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace simulator {

struct KeyName {
  const char *name;  // lower case
  uint8_t code;      // the press scan code
  const char *what;  // the key as its label or role says
};

// Every name, the key's main name first and its other names after it.
std::span<const KeyName> key_names();

// A key named by `name` (case-insensitive, one of key_names()) or given by
// its press code as `code` (decimal or 0x hex, 0 to 0x7f); exactly one of
// the two is non-empty. 0 and the press code in *out, or -1.
int parse_key(std::string_view name, std::string_view code, uint8_t *out);

// A whole number of decimal digits from min to max; 0, or -1 when the text
// is not one.
int parse_number(std::string_view text, int64_t min, int64_t max, int64_t *out);

}  // namespace simulator
