// What the seed writers share (make_seeds.cpp, make_seeds_more.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace seeds {

using Bytes = std::vector<uint8_t>;

// Writes `bytes` as the seed `name` of `target`.
void seed(const std::string &target, const std::string &name, const Bytes &bytes);
void append(Bytes &b, const std::string &s);

// The seeds of the targets on the tools' side (make_seeds_more.cpp).
void syscfg_seeds();
void clock_socket_seeds();
void client_packets_seeds();
void uictl_seeds();
void picture_tool_seeds();
void sim_request_seeds();
void key_redraw_seeds();

}  // namespace seeds
