// Expected screens with the default artwork, composed without the display's
// code: the pictures decoded by the picture tool's BMP reader (tools/), the
// text by the tests' glyph helper (Frame::text), at positions given as
// numbers by each test. The golden frames are checked against these.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/frame_check.h"
#include "tools/picture.h"

namespace uitest {

// One of the default pictures (assets/NAME.bmp); the test fails when it
// cannot be read.
const pic::Image &artwork(const std::string &name);

// Draws `img` with its top row at screen row `top` and its left column at
// `x`, every pixel as the reader gave it (the frame keeps the top 6 bits).
Frame &paste(Frame &f, int x, int top, const pic::Image &img);

// The usual layers of a screen: the wallpaper over the whole panel, the
// title bar (its picture at rows 110-127 and "Extension 305" in the middle
// font, black, from column 28), and a one-line key band (rows 0-14 black,
// `keys` in the small font, white, from column x, its top at row 13).
Frame wallpaper_screen();
Frame &title_bar(Frame &f);
Frame &key_band(Frame &f, int x, const std::string &keys);

}  // namespace uitest
