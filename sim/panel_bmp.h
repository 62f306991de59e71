// Pictures in the panel's BMP subset: a 54-byte header ("BM", file size, data
// offset 54, a 40-byte info header with width, positive height, 1 plane, 24
// bits, 0 colours used), then 24-bit pixels as blue, green, red, width * 3
// bytes per row with no padding, and the TOP row first (unlike an ordinary
// BMP, whose rows run bottom up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

constexpr size_t panel_bmp_header_bytes = 54;

// `pixels` are 0x00RRGGBB, row-major, top row first, width * height of them;
// throws std::invalid_argument otherwise.
std::vector<uint8_t> encode_panel_bmp(int width, int height, const std::vector<uint32_t> &pixels);
void write_panel_bmp(const std::string &path, int width, int height,
                     const std::vector<uint32_t> &pixels);

}  // namespace sim
