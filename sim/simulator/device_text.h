// The simulator's log lines of device requests, as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/virtual_device.h"

namespace simulator {

// The first n 32-bit words of the request's payload, "1 2 3".
std::string words(const sim::Request &req, size_t n);

// A panel request by what it does: the requests of a frame push (161 area,
// 8 start line, 12 frame mode, the write), dot current, display power.
std::string describe_panel(const sim::Request &req, const vdev_reply &reply, uint64_t frames);

}  // namespace simulator
