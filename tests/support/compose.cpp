/*
 * Builds expected screens by copying decoded pictures into a Frame and drawing text over them. The
 * helpers that take a frame change it in place and return it, so calls chain and a later layer
 * covers an earlier one.
 */
#include "tests/support/compose.h"

#include <gtest/gtest.h>

#include <map>

namespace uitest {

const pic::Image &artwork(const std::string &name) {
  static std::map<std::string, pic::Image> loaded;
  auto it = loaded.find(name);
  if (it != loaded.end()) return it->second;
  pic::Image img;
  std::string error;
  std::string path = std::string(UISVR_SOURCE_DIR) + "/assets/" + name + ".bmp";
  // An unreadable picture fails the test once; whatever img then holds is kept under the name, so
  // later calls do not report it again.
  if (!pic::read_panel_bmp(path, &img, &error)) ADD_FAILURE() << path << ": " << error;
  return loaded.emplace(name, std::move(img)).first->second;
}

Frame &paste(Frame &f, int x, int top, const pic::Image &img) {
  for (int row = 0; row < img.height; ++row)
    for (int col = 0; col < img.width; ++col)
      f.fill(x + col, x + col, top - row, top - row, img.pixels[static_cast<size_t>(row) * img.width + col]);
  return f;
}

Frame wallpaper_screen() {
  Frame f;
  paste(f, 0, 127, artwork("wallpaper"));
  return f;
}

Frame &title_bar(Frame &f) { return paste(f, 0, 127, artwork("title")).text(28, 127, middle_font, "Extension 305", 0); }

Frame &key_band(Frame &f, int x, const std::string &keys) {
  return f.fill(0, 159, 0, 14, 0).text(x, 13, small_font, keys, 0xffffff);
}

}  // namespace uitest
