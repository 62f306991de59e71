// The keypad's keys by name: the names of the simulator's automation routes
// (docs/automation.md, any case), and "*" and "#" for star and hash.
#include <uisvr/testkit.h>

#include "sim/key_names.h"

namespace uisvr::testkit {

int key_scan_code(std::string_view name) {
  if (name == "*") return sim::key_code("star");
  if (name == "#") return sim::key_code("hash");
  return sim::key_code(name);
}

}  // namespace uisvr::testkit
