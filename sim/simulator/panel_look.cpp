/*
 * Follows the panel's state from driver requests and their replies, fed to apply in the order they
 * happened. Off turns to on by the power request, or by bright levels and then a whole frame,
 * which wake_armed_ links across calls. mode derives the look from on_ and the levels.
 */
#include "sim/simulator/panel_look.h"

#include "sim/virtual_panel.h"

namespace simulator {

bool PanelLook::apply(const sim::Request &req, const vdev_reply &reply) {
  const PanelMode before = mode();
  const bool before_known = levels_known_;
  const std::array<uint32_t, 3> before_levels = levels_;

  if (req.op == VDEV_OP_WRITE) {
    if (req.payload.size() == sim::panel_frame_bytes &&
        reply.result == static_cast<int32_t>(sim::panel_frame_bytes) && !on_ && wake_armed_) {
      on_ = true;
      wake_armed_ = false;
    }
  } else if (reply.result >= 0) {
    const bool by_pointer = req.op == VDEV_OP_IOCTL_PTR;
    if (req.request == panel_dot_current_request && by_pointer && req.payload.size() >= 12) {
      for (size_t i = 0; i < 3; ++i) levels_[i] = static_cast<uint32_t>(req.word(i));
      levels_known_ = true;
      // Each set that comes while off decides afresh: 171,74,203 arms the wake, and a later
      // 17,17,17 disarms it.
      if (!on_) wake_armed_ = levels_ == panel_bright_levels;
    } else if (req.request == panel_power_request && req.payload.size() >= 4) {
      on_ = req.word(0) != 0;
      wake_armed_ = false;
    }
  }
  // New levels count as a change even while the mode stays off.
  return mode() != before || levels_known_ != before_known || levels_ != before_levels;
}

PanelMode PanelLook::mode() const {
  // Off hides the levels but keeps them: with 17,17,17 stored, a power-on shows dim at once.
  if (!on_) return PanelMode::off;
  if (levels_known_ && levels_ == panel_dim_levels) return PanelMode::dim;
  return PanelMode::lit;
}

const char *panel_mode_name(PanelMode mode) {
  switch (mode) {
    case PanelMode::lit: return "lit";
    case PanelMode::dim: return "dim";
    case PanelMode::off: return "off";
  }
  return "?";
}

int seen_percent(const std::string &mode) {
  if (mode == panel_mode_name(PanelMode::off)) return 0;
  return mode == panel_mode_name(PanelMode::dim) ? panel_dim_percent : 100;
}

}  // namespace simulator
