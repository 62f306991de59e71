#include "sim/placeholder_pictures.h"

#include <filesystem>

#include "sim/panel_bmp.h"

namespace sim {

namespace {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

// Start picture: a white bar down the left edge; elsewhere dark blue at the
// top fading to teal at the bottom.
uint32_t startup(int x, int y, int, int h) {
  if (x < 4) return rgb(255, 255, 255);
  return rgb(0, 40 + static_cast<uint32_t>(160 * y / (h - 1)), 120);
}

// Wallpaper: a grey checkerboard of 16-pixel squares, red in the top-left one.
uint32_t wallpaper(int x, int y, int, int) {
  if (x < 16 && y < 16) return rgb(200, 0, 0);
  return (x / 16 + y / 16) % 2 ? rgb(90, 90, 90) : rgb(50, 50, 50);
}

// Title bar: a dark band with a light line along its bottom row.
uint32_t title(int, int y, int, int h) { return y == h - 1 ? rgb(200, 200, 200) : rgb(20, 20, 60); }

// Mute icon: a white cross on red.
uint32_t mute(int x, int y, int w, int) {
  return x == y || x == w - 1 - y ? rgb(255, 255, 255) : rgb(180, 0, 0);
}

// Call icon: green with a dark top row and a white border on the other sides.
uint32_t call(int x, int y, int w, int h) {
  if (y == 0) return rgb(0, 60, 0);
  if (x == 0 || x == w - 1 || y == h - 1) return rgb(255, 255, 255);
  return rgb(0, 170, 0);
}

}  // namespace

const std::vector<PlaceholderPicture> &placeholder_pictures() {
  static const std::vector<PlaceholderPicture> pictures = {
      {"startup.bmp", 160, 128, startup}, {"wallpaper.bmp", 160, 128, wallpaper},
      {"title.bmp", 160, 18, title},      {"mute.bmp", 16, 16, mute},
      {"call.bmp", 16, 16, call},
  };
  return pictures;
}

std::vector<uint32_t> placeholder_pixels(const PlaceholderPicture &picture) {
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      pixels.push_back(picture.pattern(x, y, picture.width, picture.height));
  return pixels;
}

void write_placeholder_pictures(const std::string &icon_dir) {
  for (const PlaceholderPicture &p : placeholder_pictures()) {
    const std::string path = icon_dir + "/" + p.name;
    if (!std::filesystem::exists(path))
      write_panel_bmp(path, p.width, p.height, placeholder_pixels(p));
  }
}

}  // namespace sim
