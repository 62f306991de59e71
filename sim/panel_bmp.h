// Pictures in the panel's BMP subset, through the picture library's encoder
// (tools/panel_bmp_encoder.h, which says what the subset is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/panel_bmp_encoder.h"

namespace sim {

constexpr size_t panel_bmp_header_bytes = pic::panel_bmp_header_bytes;

// `pixels` are 0x00RRGGBB, row-major, top row first, width * height of them;
// throws std::invalid_argument otherwise.
std::vector<uint8_t> encode_panel_bmp(int width, int height, const std::vector<uint32_t> &pixels);
void write_panel_bmp(const std::string &path, int width, int height,
                     const std::vector<uint32_t> &pixels);

}  // namespace sim
