#include "sim/simulator/provision.h"

#include <vector>

#include "runtime/syscfg_text.h"
#include "store/registry.h"

namespace simulator {

namespace {

// The registry area "syscfg" as keys, for keeping what a kept root holds:
// each line read as the server reads it; a line without a key is dropped.
sim::ConfigKeys read_syscfg() {
  std::vector<char> area(32768);
  int n = readregistry_quiet("/dev/syscfg", "syscfg", area.data(), static_cast<int>(area.size()),
                             SYSCFG_BASE);
  sim::ConfigKeys keys;
  if (n <= 0) return keys;
  std::string_view text = syscfg_text(area.data(), static_cast<size_t>(n));
  syscfg_line line;
  while (syscfg_next_line(&text, &line))
    if (!line.key.empty()) keys.emplace_back(std::string(line.key), std::string(line.value));
  return keys;
}

}  // namespace

void provision(sim::DeviceRoot &root, const std::string &phone) {
  sim::ConfigKeys keys = read_syscfg();
  bool found = false;
  for (auto &[key, value] : keys)
    if (key == "SIP_LOCAL_PHONE_NUM") {
      value = phone;
      found = true;
    }
  if (!found) keys.emplace_back("SIP_LOCAL_PHONE_NUM", phone);
  root.set_syscfg(keys);
}

}  // namespace simulator
