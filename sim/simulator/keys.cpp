/*
 * Turns argument text into key codes and numbers without overflow: the length is capped before the
 * digits are summed, and *out is written only on success.
 */
#include "sim/simulator/keys.h"

#include <cctype>

namespace simulator {

namespace {

// Decimal, or hex after 0x; at most 0xff so that no long text overflows.
int parse_code(std::string_view text, int64_t *out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Counted after the 0x is gone: three digits reach at most 999 or 0xfff, and parse_key narrows
  // that to 0x7f.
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

int parse_key(std::string_view name, std::string_view code, uint8_t *out) {
  if (!name.empty() && code.empty()) {
    const int found = sim::key_code(name);
    if (found < 0) return -1;
    *out = static_cast<uint8_t>(found);
    return 0;
  }
  int64_t v = 0;
  // Both arguments given fails on the first test; both empty fails in parse_code.
  if (!name.empty() || parse_code(code, &v) < 0 || v > 0x7f) return -1;
  *out = static_cast<uint8_t>(v);
  return 0;
}

int parse_number(std::string_view text, int64_t min, int64_t max, int64_t *out) {
  // Twelve digits stay below 10^12, far inside int64_t; leading zeros count towards the twelve,
  // and a sign is refused.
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
