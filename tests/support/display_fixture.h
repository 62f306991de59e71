// The display on its own, on a device root whose pictures are plain colours
// (or patterned), so that positions can be checked pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/ac_window.h"
#include "display/window.h"
#include "sim/device_root.h"
#include "sim/panel_bmp.h"
#include "tests/support/frame_check.h"
#include "tests/support/server_fixture.h"

namespace uitest {

// Plain picture colours; their low two bits are zero, so the panel shows
// them exactly.
constexpr uint32_t kStartColour = 0x4080c0;
constexpr uint32_t kWallColour = 0x80c040;
constexpr uint32_t kTitleColour = 0xc0c080;
constexpr uint32_t kMuteColour = 0xfc0000;
constexpr uint32_t kCallColour = 0x0000fc;
constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = 0xfcfcfc;  // 0xffffff as the panel shows it

inline void write_plain_picture(sim::DeviceRoot &root, const std::string &name, int w, int h, uint32_t rgb) {
  sim::write_panel_bmp(root.file("/usr/etc/icon/" + name), w, h, std::vector<uint32_t>(w * h, rgb));
}

inline void write_plain_pictures(sim::DeviceRoot &root) {
  write_plain_picture(root, "startup.bmp", 160, 128, kStartColour);
  write_plain_picture(root, "wallpaper.bmp", 160, 128, kWallColour);
  write_plain_picture(root, "title.bmp", 160, 18, kTitleColour);
  write_plain_picture(root, "mute.bmp", 16, 16, kMuteColour);
  write_plain_picture(root, "call.bmp", 16, 16, kCallColour);
}

// Patterned pictures, so that a pixel shows where in which picture it came
// from: the pixel in column `col` and row `row` (0 at the picture's top) of
// the picture numbered `tag` is red (col % 64) * 4, green (row % 64) * 4 and
// blue tag * 48 + (col / 64) * 8 + (row / 64) * 4; the low two bits stay
// zero, so the panel shows them exactly.
enum PatternTag { kStartTag = 0, kWallTag = 1, kTitleTag = 2, kMuteTag = 3, kCallTag = 4 };

constexpr uint32_t pattern_pixel(int tag, int col, int row) {
  return static_cast<uint32_t>(((col % 64) * 4) << 16 | ((row % 64) * 4) << 8 |
                               (tag * 48 + (col / 64) * 8 + (row / 64) * 4));
}

inline void write_pattern_picture(sim::DeviceRoot &root, const std::string &name, int w, int h, int tag) {
  std::vector<uint32_t> pixels;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) pixels.push_back(pattern_pixel(tag, col, row));
  sim::write_panel_bmp(root.file("/usr/etc/icon/" + name), w, h, pixels);
}

inline void write_pattern_pictures(sim::DeviceRoot &root) {
  write_pattern_picture(root, "startup.bmp", 160, 128, kStartTag);
  write_pattern_picture(root, "wallpaper.bmp", 160, 128, kWallTag);
  write_pattern_picture(root, "title.bmp", 160, 18, kTitleTag);
  write_pattern_picture(root, "mute.bmp", 16, 16, kMuteTag);
  write_pattern_picture(root, "call.bmp", 16, 16, kCallTag);
}

// ac_windows_init on a fresh root with plain pictures and the extension 305.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::DeviceRootOptions options;
    options.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}};
    root = std::make_unique<sim::DeviceRoot>(options);
    write_plain_pictures(*root);
    ac_windows_init();
  }
  std::vector<uint8_t> fb() const { return std::vector<uint8_t>(shadow_frame(), shadow_frame() + FB_BYTES); }

  std::unique_ptr<sim::DeviceRoot> root;
};

// The server in this process on plain pictures and the extension 305.
class PlainServerTest : public ServerTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o;
    o.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}};
    return o;
  }
  void prepare_root(sim::DeviceRoot &r) override { write_plain_pictures(r); }
};

// The same on patterned pictures.
class PatternServerTest : public PlainServerTest {
 protected:
  void prepare_root(sim::DeviceRoot &r) override { write_pattern_pictures(r); }
};

}  // namespace uitest
