/*
 * Turns the picture encoder's empty result into an exception. Encoding finishes before the file is
 * opened, so rejected pixels leave an existing picture untouched.
 */
#include "sim/panel_bmp.h"

#include <stdexcept>

#include "sim/partition_image.h"

namespace sim {

std::vector<uint8_t> encode_panel_bmp(int width, int height, const std::vector<uint32_t> &pixels) {
  std::vector<uint8_t> out = pic::encode_panel_bmp(width, height, pixels);
  if (out.empty()) throw std::invalid_argument("a panel picture needs width * height pixels");
  return out;
}

void write_panel_bmp(const std::string &path, int width, int height,
                     const std::vector<uint32_t> &pixels) {
  write_file(path, encode_panel_bmp(width, height, pixels));
}

}  // namespace sim
