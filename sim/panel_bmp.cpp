#include "sim/panel_bmp.h"

#include <stdexcept>

#include "sim/partition_image.h"

namespace sim {

namespace {

void put32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(std::vector<uint8_t> &out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::vector<uint8_t> encode_panel_bmp(int width, int height, const std::vector<uint32_t> &pixels) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    throw std::invalid_argument("a panel picture needs width * height pixels");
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
  // compression (30), resolution (38, 42), colours used (46) and important
  // colours (50) stay zero.

  size_t at = panel_bmp_header_bytes;
  for (uint32_t c : pixels) {
    out[at++] = static_cast<uint8_t>(c);        // blue
    out[at++] = static_cast<uint8_t>(c >> 8);   // green
    out[at++] = static_cast<uint8_t>(c >> 16);  // red
  }
  return out;
}

void write_panel_bmp(const std::string &path, int width, int height,
                     const std::vector<uint32_t> &pixels) {
  write_file(path, encode_panel_bmp(width, height, pixels));
}

}  // namespace sim
