// How the panel's glass looks, from the driver requests the server sends on
// /dev/glcd, as the real panel driver behaves:
//
//   request 14 (three uint32 dot-current levels)   the brightness: the dim set
//                                                   17,17,17 looks dim, any
//                                                   other set (the bright one is
//                                                   171,74,203) looks lit
//   request 2 with 0 / with 1                       display off / on
//   after an off: the bright levels, then a frame   on again (the server never
//                                                   sends request 2 with 1 to
//                                                   wake the panel)
//
// A panel that has just been powered (a boot) is off until it is switched on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/virtual_device.h"

namespace simulator {

constexpr uint32_t panel_power_request = 2;
constexpr uint32_t panel_dot_current_request = 14;
constexpr std::array<uint32_t, 3> panel_bright_levels{171, 74, 203};
constexpr std::array<uint32_t, 3> panel_dim_levels{17, 17, 17};

enum class PanelMode { lit, dim, off };

class PanelLook {
 public:
  // Takes one request with the reply it got; true when the look changed.
  // Requests the driver refused change nothing.
  bool apply(const sim::Request &req, const vdev_reply &reply);

  PanelMode mode() const;
  bool display_on() const { return on_; }
  bool levels_known() const { return levels_known_; }
  const std::array<uint32_t, 3> &levels() const { return levels_; }

 private:
  bool on_ = false;
  bool levels_known_ = false;
  std::array<uint32_t, 3> levels_{};
  bool wake_armed_ = false;  // off, and the bright levels came since
};

const char *panel_mode_name(PanelMode mode);  // "lit", "dim", "off"

// How bright the glass shows the frame to a person, in percent of each
// component: lit 100, dim 42 (the page's panel in CSS has the same,
// brightness(0.42)), off 0; `mode` is panel_mode_name()'s, anything else is lit.
constexpr int panel_dim_percent = 42;
int seen_percent(const std::string &mode);

}  // namespace simulator
