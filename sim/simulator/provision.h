// The terminal's configuration on each start, as a provisioning server
// would set it.
#pragma once

#include <string>

#include "sim/device_root.h"

namespace simulator {

// The terminal's number, set as a provisioning server would on each start;
// every other key (the counters a factory reset keeps) stays.
void provision(sim::DeviceRoot &root, const std::string &phone);

}  // namespace simulator
