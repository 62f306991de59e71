// System configuration: lines KEY="value" in the registry area "syscfg" of
// /dev/syscfg, read afresh at each look-up so that a change written by the
// factory reset is seen at once.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/runtime.h"
#include "runtime/syscfg_text.h"
#include "store/registry.h"

namespace {

// The most of the area a look-up reads: its capacity in the default layout.
constexpr int SYSCFG_AREA_SIZE = 32768;

// One slot per key asked for: the returned value stays valid until the same
// key is looked up again.
struct syscfg_slot {
  char *key;    // malloc'd
  char *value;  // malloc'd, the last value found
};

syscfg_slot *g_slots = nullptr;  // calloc'd, g_slot_count of them
size_t g_slot_count = 0;

// A malloc'd copy of `text` with its NUL, or null.
char *copy_text(std::string_view text) {
  char *copy = static_cast<char *>(malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// The slot of `key`, made when it has none; null when out of memory.
syscfg_slot *slot_of(const char *key) {
  for (size_t i = 0; i < g_slot_count; ++i)
    if (strcmp(g_slots[i].key, key) == 0) return &g_slots[i];
  char *copy = copy_text(key);
  auto *grown = static_cast<syscfg_slot *>(realloc(g_slots, (g_slot_count + 1) * sizeof(syscfg_slot)));
  if (copy == nullptr || grown == nullptr) {
    free(copy);
    if (grown != nullptr) g_slots = grown;
    return nullptr;
  }
  g_slots = grown;
  g_slots[g_slot_count] = syscfg_slot{copy, nullptr};
  return &g_slots[g_slot_count++];
}

}  // namespace

const char *getsyscfg(const char *key) {
  if (key == nullptr || key[0] == '\0') return nullptr;
  // The area on the stack when it fits there (the usual case: a look-up on
  // every screen), else in a buffer of its own length, released before
  // returning.
  char small[1024];
  char *area = small;
  int n = readregistry_quiet("/dev/syscfg", "syscfg", small, sizeof(small), SYSCFG_BASE);
  if (n == static_cast<int>(sizeof(small)))
    n = readregistry_copy_quiet("/dev/syscfg", "syscfg", SYSCFG_AREA_SIZE, SYSCFG_BASE, &area);
  if (n == REG_COPY_NO_MEMORY) {
    __debug_log(LOG_FAILED, __func__, __FILE_NAME__, __LINE__, "out of memory for the configuration (%s)", key);
    return nullptr;
  }
  if (n <= 0) return nullptr;
  std::string_view value;
  if (!syscfg_find(syscfg_text(area, static_cast<size_t>(n)), key, &value)) {
    if (area != small) free(area);
    return nullptr;
  }
  syscfg_slot *slot = slot_of(key);
  char *copy = slot == nullptr ? nullptr : slot->value != nullptr && value == slot->value ? slot->value : copy_text(value);
  if (area != small) free(area);
  if (copy == nullptr) {
    __debug_log(LOG_FAILED, __func__, __FILE_NAME__, __LINE__, "out of memory for the value of %s", key);
    return nullptr;
  }
  // A value the same as the last one found is kept (the title bar asks for
  // the number on every screen).
  if (copy != slot->value) free(slot->value);
  slot->value = copy;
  return copy;
}
