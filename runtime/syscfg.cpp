// System configuration: lines KEY="value" in the registry area "syscfg" of
// /dev/syscfg, read afresh at each look-up so that a change written by the
// factory reset is seen at once.
#include <map>
#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "store/registry.h"

namespace {

constexpr int SYSCFG_AREA_SIZE = 32768;  // capacity of the area in the default layout

// One slot per key asked for: the returned pointer stays valid until the
// same key is looked up again.
std::map<std::string, std::string, std::less<>> g_values;

// The value of `key` in `text`, or false. A value in double quotes ends at
// the closing quote (or the line end); one without is taken as it stands.
bool find_value(std::string_view text, std::string_view key, std::string &value) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || line.substr(0, eq) != key) continue;
    std::string_view v = line.substr(eq + 1);
    if (!v.empty() && v.front() == '"') {
      v.remove_prefix(1);
      v = v.substr(0, v.find('"'));
    }
    value.assign(v);
    return true;
  }
  return false;
}

}  // namespace

const char *getsyscfg(const char *key) {
  if (key == nullptr || key[0] == '\0') return nullptr;
  static char area[SYSCFG_AREA_SIZE];
  int n = readregistry_quiet("/dev/syscfg", "syscfg", area, sizeof(area), SYSCFG_BASE);
  if (n <= 0) return nullptr;
  std::string value;
  std::string_view text(area, static_cast<size_t>(n));
  text = text.substr(0, text.find('\0'));
  if (!find_value(text, key, value)) return nullptr;
  std::string &slot = g_values[key];
  slot = std::move(value);
  return slot.c_str();
}
