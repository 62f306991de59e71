#include "sim/simulator/keys.h"

#include <cctype>

namespace simulator {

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

bool same_name(std::string_view a, const char *b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && b[i] == '\0';
}

// Decimal, or hex after 0x; at most 0xff so that no long text overflows.
int parse_code(std::string_view text, int64_t *out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 3) return -1;
  int64_t v = 0;
  for (char c : text) {
    const int d = std::isdigit(static_cast<unsigned char>(c))                ? c - '0'
                  : base == 16 && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                               : -1;
    if (d < 0) return -1;
    v = v * base + d;
  }
  *out = v;
  return 0;
}

}  // namespace

std::span<const KeyName> key_names() { return names; }

int parse_key(std::string_view name, std::string_view code, uint8_t *out) {
  if (!name.empty() && code.empty()) {
    for (const KeyName &k : names)
      if (same_name(name, k.name)) {
        *out = k.code;
        return 0;
      }
    return -1;
  }
  int64_t v = 0;
  if (!name.empty() || parse_code(code, &v) < 0 || v > 0x7f) return -1;
  *out = static_cast<uint8_t>(v);
  return 0;
}

int parse_number(std::string_view text, int64_t min, int64_t max, int64_t *out) {
  if (text.empty() || text.size() > 12) return -1;
  int64_t v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return -1;
  *out = v;
  return 0;
}

}  // namespace simulator
