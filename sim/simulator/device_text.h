// The simulator's log lines of device requests, as text, and what it reads
// from the server's own output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/virtual_device.h"

namespace simulator {

// The first n 32-bit words of the request's payload, "1 2 3".
std::string words(const sim::Request &req, size_t n);

// A panel request by what it does: the requests of a frame push (161 area,
// 8 start line, 12 frame mode, the write), dot current, display power.
std::string describe_panel(const sim::Request &req, const vdev_reply &reply, uint64_t frames);

// The level in a line "vol state=N" that the server prints when a client
// sets the volume icon (a negative N removes it: -1); false for any other line.
bool volume_state(std::string_view line, int *level);

}  // namespace simulator
