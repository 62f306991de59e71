// The text of the system configuration: lines KEY="value", read in place.
// getsyscfg looks keys up in it; the simulator reads every line of it to
// keep what a kept device root holds.
#pragma once

#include <cstddef>
#include <string_view>

// One line of the text.
struct syscfg_line {
  std::string_view key;    // what stands before the first '='
  std::string_view value;  // what follows it, without its double quotes
};

// The text of a registry area of `length` bytes: up to its first NUL.
constexpr std::string_view syscfg_text(const char *area, size_t length) {
  std::string_view text(area, length);
  return text.substr(0, text.find('\0'));
}

// Takes the next line that holds a '=' off the front of `*text` into *out;
// false when none is left. A line may end in "\r\n". A value in double quotes
// ends at the closing quote (or the line end); one without is taken as it
// stands.
constexpr bool syscfg_next_line(std::string_view *text, syscfg_line *out) {
  while (!text->empty()) {
    const size_t end = text->find('\n');
    std::string_view line = text->substr(0, end);
    *text = end == std::string_view::npos ? std::string_view() : text->substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = line.substr(eq + 1);
    if (!value.empty() && value.front() == '"') {
      value.remove_prefix(1);
      value = value.substr(0, value.find('"'));
    }
    *out = syscfg_line{line.substr(0, eq), value};
    return true;
  }
  return false;
}

// The value of the first line for `key` in `text`, or false.
constexpr bool syscfg_find(std::string_view text, std::string_view key, std::string_view *value) {
  syscfg_line line;
  while (syscfg_next_line(&text, &line)) {
    if (line.key != key) continue;
    *value = line.value;
    return true;
  }
  return false;
}
