// The virtual OLED panel at /dev/glcd: a virtual device that also keeps the
// frame on its glass, i.e. the payload of the last full-frame write it
// accepted, and counts those frames.
//
// Frame layout: 160 x 128 pixels of three bytes (6-bit red, green, blue in the
// low bits), rows from the top of the panel down. Screen row y counts from the
// bottom, so pixel (x, y) starts at byte 3 * (x + 160 * (127 - y)).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sim/virtual_device.h"

namespace sim {

constexpr int panel_width = 160;
constexpr int panel_height = 128;
constexpr size_t panel_frame_bytes = 3 * panel_width * panel_height;  // 61440

// A pixel as the panel holds it: three 6-bit components.
struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;
  auto operator<=>(const Rgb6 &) const = default;
};

// Byte offset of screen pixel (x, y) in a frame; throws std::out_of_range
// outside the screen.
size_t panel_pixel_offset(int x, int y);

class VirtualPanel : public VirtualDevice {
 public:
  explicit VirtualPanel(std::string path);
  ~VirtualPanel() override;

  std::vector<uint8_t> frame() const;  // the current frame; all zero before the first
  uint64_t frame_count() const;        // full frames accepted so far
  Rgb6 pixel(int x, int y) const;      // of the current frame, screen coordinates
  bool wait_for_frames(uint64_t n, std::chrono::milliseconds timeout = default_timeout) const;

 protected:
  void on_request(const Request &req, const vdev_reply &reply) override;

 private:
  mutable std::mutex mu_;      // guards the members below
  std::vector<uint8_t> frame_;  // panel_frame_bytes
  uint64_t frames_ = 0;
};

}  // namespace sim
