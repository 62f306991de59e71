// The display of the display targets: the virtual hardware (panel,
// placeholder pictures, the extension 2001) and ac_windows_init on it, once
// per process. Module state is process-wide, so every input of a target draws
// on the same windows.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "display/ac_window.h"
#include "display/fonts.h"
#include "display/markup.h"
#include "display/text_lines.h"
#include "fuzz/fuzz_input.h"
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

// A line list must be well formed after any text: every entry terminated
// within its text, its length that of its text.
inline void check_lines(const text_line *lines) {
  for (int k = 0; k < LINE_LIST; ++k) {
    const text_line &line = lines[k];
    FUZZ_CHECK(line.length >= 0 && line.length <= LINE_MAX_CHARS);
    FUZZ_CHECK(memchr(line.text, '\0', sizeof line.text) != nullptr);
    FUZZ_CHECK(strlen(line.text) == static_cast<size_t>(line.length));
  }
}

// The height of the notification band that an earlier screen left behind:
// none, or a band of 1 to 7 lines (the band is drawn only with lines). Menus
// and screens without a band of their own are laid out above it.
inline int band_height(unsigned lines) {
  lines %= 8;
  return lines == 0 ? 0 : static_cast<int>(lines) * (small_font->height + 2) + 2;
}

}  // namespace fuzz
