// The keypad's keys by name: the names the test kit takes (those of the
// simulator's automation routes, docs/automation.md, any case), and the
// scan code each key's press sends (its release: the same with bit 7 set).
#include <uisvr/testkit.h>

#include <cstdint>

namespace uisvr::testkit {

namespace {

struct key_name {
  const char *name;  // lower case
  uint8_t scan;
};

constexpr key_name KEYS[] = {
    {"1", 0x53},         {"2", 0x52},          {"3", 0x51},    {"4", 0x43},      {"5", 0x42},
    {"6", 0x41},         {"7", 0x33},          {"8", 0x32},    {"9", 0x31},      {"0", 0x22},
    {"star", 0x23},      {"*", 0x23},          {"hash", 0x21}, {"#", 0x21},      {"softleft", 0x61},
    {"softright", 0x62}, {"ok", 0x11},         {"select", 0x11}, {"y", 0x02},    {"yes", 0x02},
    {"b", 0x01},         {"clear", 0x12},      {"v", 0x13},    {"left", 0x72},   {"right", 0x71},
    {"fcn", 0x73},       {"reset", 0x03},
};

bool same_ignoring_case(std::string_view name, const char *lower) {
  size_t i = 0;
  for (; i < name.size() && lower[i] != '\0'; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return i == name.size() && lower[i] == '\0';
}

}  // namespace

int key_scan_code(std::string_view name) {
  for (const key_name &k : KEYS)
    if (same_ignoring_case(name, k.name)) return k.scan;
  return -1;
}

}  // namespace uisvr::testkit
