/*
 * Keeps the last value of each line, written by the serving thread and read by callers under one
 * lock.
 */
#include "sim/virtual_gpio.h"

namespace sim {

VirtualGpio::VirtualGpio(std::string path) : VirtualDevice(std::move(path), deferred_start{}) {
  start();
}

VirtualGpio::~VirtualGpio() { stop(); }

int VirtualGpio::line_value(int line) const {
  std::lock_guard lock(mu_);
  auto it = lines_.find(line);
  return it == lines_.end() ? -1 : it->second;
}

void VirtualGpio::on_request(const Request &req, const vdev_reply &reply) {
  if (req.op != VDEV_OP_IOCTL_PTR || req.request != gpio_set_line_request) return;
  // Five bytes cover the int32 line and the value at offset 4, so word(0) cannot throw here.
  if (req.payload.size() < 5 || reply.result < 0) return;
  std::lock_guard lock(mu_);
  lines_[req.word(0)] = req.payload[4];
}

}  // namespace sim
