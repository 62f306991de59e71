/*
 * Keeps a copy of the last accepted full frame: the serving thread replaces it in on_request(),
 * and readers copy from it under the same lock.
 */
#include "sim/virtual_panel.h"

#include <stdexcept>

namespace sim {

size_t panel_pixel_offset(int x, int y) {
  if (x < 0 || x >= panel_width || y < 0 || y >= panel_height)
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") is off the panel");
  // Pixel (0, 127) starts at byte 0, pixel (0, 0) at 3 * 160 * 127 = 60960.
  return 3 * static_cast<size_t>(x + panel_width * (panel_height - 1 - y));
}

VirtualPanel::VirtualPanel(std::string path)
    : VirtualDevice(std::move(path), deferred_start{}), frame_(panel_frame_bytes, 0) {
  start();
}

// Ends the serving thread while frame_ and mu_ still exist; the base destructor runs only after
// they are gone.
VirtualPanel::~VirtualPanel() { stop(); }

std::vector<uint8_t> VirtualPanel::frame() const {
  std::lock_guard lock(mu_);
  return frame_;
}

uint64_t VirtualPanel::frame_count() const {
  std::lock_guard lock(mu_);
  return frames_;
}

Rgb6 VirtualPanel::pixel(int x, int y) const {
  const size_t at = panel_pixel_offset(x, y);
  std::lock_guard lock(mu_);
  return {frame_[at], frame_[at + 1], frame_[at + 2]};
}

bool VirtualPanel::wait_for_frames(uint64_t n, std::chrono::milliseconds timeout) const {
  return wait_until([&] { return frame_count() >= n; }, timeout);
}

// A frame reaches the glass only when the whole write was accepted: a failed
// or cut write leaves the previous frame showing.
void VirtualPanel::on_request(const Request &req, const vdev_reply &reply) {
  // The exact size keeps frame_ at panel_frame_bytes, which pixel() relies on when it indexes
  // without a check.
  if (req.op != VDEV_OP_WRITE || req.payload.size() != panel_frame_bytes) return;
  if (reply.result != static_cast<int32_t>(panel_frame_bytes)) return;
  std::lock_guard lock(mu_);
  frame_ = req.payload;
  ++frames_;
}

}  // namespace sim
