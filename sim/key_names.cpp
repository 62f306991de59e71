/*
 * Finds a key's press code by a linear search of a fixed table, ignoring the case of the name
 * asked for. Several names may share a code, as "ok" and "select" share 0x11. The span given out
 * refers to the table itself, which lives as long as the program.
 */
#include "sim/key_names.h"

#include <cctype>

namespace sim {

namespace {

// The keypad's press codes; the digit pad as keypad/keymap.cpp reads it.
constexpr KeyName names[] = {
    {"0", 0x22, "digit 0"},
    {"1", 0x53, "digit 1"},
    {"2", 0x52, "digit 2"},
    {"3", 0x51, "digit 3"},
    {"4", 0x43, "digit 4"},
    {"5", 0x42, "digit 5"},
    {"6", 0x41, "digit 6"},
    {"7", 0x33, "digit 7"},
    {"8", 0x32, "digit 8"},
    {"9", 0x31, "digit 9"},
    {"star", 0x23, "*"},
    {"hash", 0x21, "#"},
    {"softleft", 0x61, "left soft key"},
    {"softright", 0x62, "right soft key"},
    {"ok", 0x11, "OK, select"},
    {"select", 0x11, "OK, select"},
    {"y", 0x02, "Y, confirm"},
    {"yes", 0x02, "Y, confirm"},
    {"b", 0x01, "B"},
    {"clear", 0x12, "Clear"},
    {"v", 0x13, "V"},
    {"left", 0x72, "left arrow"},
    {"right", 0x71, "right arrow"},
    {"fcn", 0x73, "Fcn, the modifier"},
    {"reset", 0x03, "Reset (held 11 s: factory reset)"},
};

// Only `a` is lowered, so table names must be lower case to match. Both must end together: "o" and
// "okay" both differ from "ok".
bool same_name(std::string_view a, const char *b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && b[i] == '\0';
}

}  // namespace

std::span<const KeyName> key_names() { return names; }

int key_code(std::string_view name) {
  for (const KeyName &k : names)
    if (same_name(name, k.name)) return k.code;
  return -1;
}

}  // namespace sim
