// The encoder of the panel's BMP subset, one for the picture library and the
// virtual hardware's default pictures. Header only: the virtual hardware
// builds without the picture library (which needs libpng).
//
// The subset: a 54-byte header ("BM", file size, data offset 54, a 40-byte
// info header with width, positive height, 1 plane, 24 bits, 0 colours
// used), then 24-bit pixels as blue, green, red, width * 3 bytes per row with
// no padding, and the TOP row first (unlike an ordinary BMP, whose rows run
// bottom up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pic {

constexpr size_t panel_bmp_header_bytes = 54;

namespace bmp_detail {

inline void put16(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void put32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace bmp_detail

// The file's bytes for `pixels` (0x00RRGGBB, row-major, top row first);
// empty unless width and height are positive and there are width * height
// pixels. Callers that limit sizes further check before.
inline std::vector<uint8_t> encode_panel_bmp(int width, int height, std::span<const uint32_t> pixels) {
  using bmp_detail::put16;
  using bmp_detail::put32;
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return {};
  const size_t data_bytes = pixels.size() * 3;
  std::vector<uint8_t> out(panel_bmp_header_bytes + data_bytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, static_cast<uint32_t>(out.size()));  // file size
  put32(out, 10, panel_bmp_header_bytes);            // pixel data offset
  put32(out, 14, 40);                                // info header size
  put32(out, 18, static_cast<uint32_t>(width));
  put32(out, 22, static_cast<uint32_t>(height));     // positive, yet top row first
  put16(out, 26, 1);                                 // planes
  put16(out, 28, 24);                                // bits per pixel
  put32(out, 34, static_cast<uint32_t>(data_bytes)); // image size
  // Compression (30), resolution (38, 42), colours used (46) and important
  // colours (50) stay zero.
  size_t at = panel_bmp_header_bytes;
  for (uint32_t c : pixels) {
    out[at++] = static_cast<uint8_t>(c);        // blue
    out[at++] = static_cast<uint8_t>(c >> 8);   // green
    out[at++] = static_cast<uint8_t>(c >> 16);  // red
  }
  return out;
}

}  // namespace pic
