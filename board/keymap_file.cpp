// The key-map parser.
#include "board/keymap_file.h"

#include <cstdio>
#include <cstring>

namespace {

// '\n' is not in the set because keymap_parse has already cut the text at it; '\r' is, so a line
// ending in "\r\n" parses like any other.
constexpr std::string_view SPACE = " \t\r";

std::string_view trim(std::string_view s) {
  size_t from = s.find_first_not_of(SPACE);
  if (from == std::string_view::npos) return {};
  size_t to = s.find_last_not_of(SPACE);
  return s.substr(from, to - from + 1);
}

// The next word of `*s`, which is moved past it.
std::string_view next_word(std::string_view *s) {
  *s = trim(*s);
  // When no space follows the word, `end` is npos and substr takes all that is left. A blank `*s`
  // gives an empty word, which parse_line uses to detect a missing field.
  size_t end = s->find_first_of(SPACE);
  std::string_view word = s->substr(0, end);
  *s = end == std::string_view::npos ? std::string_view{} : s->substr(end);
  return word;
}

// A decimal or 0x-hexadecimal number up to `max`, or -1.
long number(std::string_view s, long max) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Leading zeros count towards the eight digits, the 0x prefix does not. A bare "0x" keeps base
  // 10 and fails at the 'x'.
  if (s.empty() || s.size() > 8) return -1;
  long value = 0;
  for (char c : s) {
    int digit = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0 || digit >= base) return -1;
    value = value * base + digit;
    // Testing after each digit keeps `value` at or below `max` before the next multiplication.
    if (value > max) return -1;
  }
  return value;
}

// One line's mapping into `map`; false with the reason in `why`.
bool parse_line(std::string_view line, key_map *map, char *why, size_t size) {
  std::string_view key = next_word(&line), scan = next_word(&line);
  // A non-empty `scan` means `key` is not empty either, which key[0] below relies on.
  if (scan.empty() || !trim(line).empty()) {
    snprintf(why, size, "expected a key and a scan code");
    return false;
  }
  long code = key[0] >= '0' && key[0] <= '9' ? number(key, KEYMAP_CODES - 1) : key_code_of(key);
  if (code < 0) {
    snprintf(why, size, "unknown key \"%.*s\"", static_cast<int>(key.size() > 40 ? 40 : key.size()), key.data());
    return false;
  }
  long press = number(scan, 0xff);
  // This catches number's -1 as well as 0, which must stay out of the map because it marks an
  // unmapped key.
  if (press < 1 || press > 0x7f) {
    snprintf(why, size, "bad scan code \"%.*s\" (a press code is 0x01 to 0x7f)",
             static_cast<int>(scan.size() > 20 ? 20 : scan.size()), scan.data());
    return false;
  }
  // The test needs the table cleared by keymap_parse. It compares codes, so a name and its number
  // also count as the same key.
  if (map->press[code] != 0) {
    snprintf(why, size, "key \"%.*s\" is mapped twice", static_cast<int>(key.size() > 40 ? 40 : key.size()), key.data());
    return false;
  }
  map->press[code] = static_cast<uint8_t>(press);
  return true;
}

}  // namespace

int key_code_of(std::string_view name) {
  const bool button = name.starts_with("BTN_");
  if (!button && !name.starts_with("KEY_")) return -1;
  name.remove_prefix(4);
  const char *text = KEY_NAME_TEXT;
  for (size_t k = 0; k < KEY_NAME_COUNT; ++k) {
    const std::string_view entry(text);
    // Steps over the name and its NUL to the next entry, in step with `k`.
    text += entry.size() + 1;
    const uint16_t code = KEY_NAME_CODES[k];
    // The flag must agree with the prefix, so a BTN_ name never matches a KEY_ entry of the same
    // spelling; it is masked off the result.
    if (((code & KEY_NAME_BUTTON) != 0) == button && name == entry) return code & ~KEY_NAME_BUTTON;
  }
  return -1;
}

int keymap_parse(std::string_view text, key_map *map, int *bad_line, char *why, size_t size) {
  memset(map->press, 0, sizeof(map->press));
  int line_number = 0;
  size_t at = 0;
  while (at < text.size()) {
    ++line_number;
    size_t end = text.find('\n', at);
    // A last line without a newline runs to the end of the text; `at` then passes the size and the
    // loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    bool good = true;
    if (line.find('\0') != std::string_view::npos) {
      snprintf(why, size, "a NUL byte");
      good = false;
    } else {
      line = trim(line.substr(0, line.find('#')));
      good = line.empty() || parse_line(line, map, why, size);
    }
    if (!good) {
      *bad_line = line_number;
      return -1;
    }
  }
  return 0;
}
