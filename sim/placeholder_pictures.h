// The five pictures of the device root (startup, wallpaper, title, mute and
// call), drawn as simple patterns in the panel BMP format until real artwork
// takes their place. Each pattern tells top from bottom and left from right,
// so a picture shown the wrong way round is seen at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct PlaceholderPicture {
  const char *name;  // file name under /usr/etc/icon/
  int width;
  int height;
  uint32_t (*pattern)(int x, int y, int width, int height);  // 0x00RRGGBB; y from the top
};

// In the order: startup.bmp, wallpaper.bmp, title.bmp, mute.bmp, call.bmp.
const std::vector<PlaceholderPicture> &placeholder_pictures();

// The picture's pixels, row-major, top row first.
std::vector<uint32_t> placeholder_pixels(const PlaceholderPicture &picture);

// Writes each picture into `icon_dir` that is not there yet.
void write_placeholder_pictures(const std::string &icon_dir);

}  // namespace sim
