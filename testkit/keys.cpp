// The keypad's keys by name: the names the test kit takes, and the scan code
// each key's press sends (its release: the same with bit 7 set).
#include <uisvr/testkit.h>

#include <cstdint>

namespace uisvr::testkit {

namespace {

struct key_name {
  const char *name;
  uint8_t scan;
};

constexpr key_name KEYS[] = {
    {"1", 0x53},          {"2", 0x52},          {"3", 0x51},     {"4", 0x43},     {"5", 0x42},
    {"6", 0x41},          {"7", 0x33},          {"8", 0x32},     {"9", 0x31},     {"0", 0x22},
    {"*", 0x23},          {"#", 0x21},          {"select", 0x11}, {"clear", 0x12}, {"soft-left", 0x61},
    {"soft-right", 0x62}, {"left", 0x72},       {"right", 0x71}, {"fcn", 0x73},   {"reset", 0x03},
    {"yes", 0x02},        {"B", 0x01},          {"V", 0x13},
};

}  // namespace

int key_scan_code(std::string_view name) {
  for (const key_name &k : KEYS)
    if (name == k.name) return k.scan;
  return -1;
}

}  // namespace uisvr::testkit
