// The terminal's keys by name, as the simulator's automation routes and the
// test kit take them: each name stands for the press code of one key of the
// three-column keypad (its release is the same code with bit 7 set).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sim {

struct KeyName {
  const char *name;  // lower case
  uint8_t code;      // the press scan code
  const char *what;  // the key as its label or role says
};

// Every name, the key's main name first and its other names after it.
std::span<const KeyName> key_names();

// The press code of the key named `name` (any case, one of key_names()),
// or -1.
int key_code(std::string_view name);

}  // namespace sim
