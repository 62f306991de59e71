// The display of the display targets: the virtual hardware (panel,
// placeholder pictures, the extension 2001) and ac_windows_init on it, once
// per process. Module state is process-wide, so every input of a target draws
// on the same windows.
#pragma once

#include <cstdlib>
#include <string>

#include "display/ac_window.h"
#include "display/fonts.h"
#include "display/markup.h"
#include "fuzz/hardware.h"
#include "sim/device_root.h"

namespace fuzz {

// The device root, with the display initialised on it.
inline const std::string &display_root() {
  static const std::string root = [] {
    setenv("UISVR_LOG_LEVEL", "1", 0);  // failed system calls only
    sim::DeviceRootOptions options;
    options.gpio = false;
    options.svcctl = false;
    options.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "2001"}};
    std::string made = start_hardware(options);
    ac_windows_init();
    return made;
  }();
  return root;
}

// The height of the notification band that an earlier screen left behind:
// none, or a band of 1 to 7 lines (the band is drawn only with lines). Menus
// and screens without a band of their own are laid out above it.
inline int band_height(unsigned lines) {
  lines %= 8;
  return lines == 0 ? 0 : static_cast<int>(lines) * (small_font->height + 2) + 2;
}

}  // namespace fuzz
