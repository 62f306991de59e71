// The panel's frame as a PNG and back, in memory, for the automation routes.
// A frame holds 6 bits of each component; the PNG holds them expanded to 8
// bits ((v << 2) | (v >> 4)), and a PNG matches a frame when each of its
// components cut to its top 6 bits is the frame's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// An 8-bit RGB PNG of a 61440-byte frame, each component expanded to 8 bits
// and then taken at `percent` (0 to 100: v * percent / 100, rounded to the
// nearest); empty when the frame has another size or encoding failed.
std::string frame_png(const std::vector<uint8_t> &frame, int percent = 100);

// A PNG of the panel's size (160 x 128, any colour type; alpha composited
// on black) as the 6-bit components of a frame; false with *error.
bool png_to_frame(std::string_view png, std::vector<uint8_t> *frame, std::string *error);

// The two frames show the same picture (bits above the low 6 ignored).
bool same_picture(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);

}  // namespace simulator
