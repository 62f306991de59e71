// Golden frames: PNG files under tests/golden/, compared exactly with the
// frame the panel received. The frame must also equal `composed`, the
// screen built without the display's code (tests/support/compose.h).
//
// UISVR_UPDATE_GOLDEN=1 writes the received frames as the new golden files
// instead (./run golden), but only a frame that equals its composition: one
// that does not is refused, with its first differing pixel. A failed comparison leaves NAME.actual.png and
// NAME.diff.png (differing pixels in red over a dimmed copy) in the test
// output folder. UISVR_FRAME_DUMP=DIR also writes each compared frame as
// DIR/NAME.frame, raw, for the picture tool.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/frame_check.h"

namespace uitest {

::testing::AssertionResult MatchesGolden(const std::vector<uint8_t> &frame, const std::string &name,
                                         const Frame &composed);

// The folder of the default artwork, for DeviceRootOptions::pictures_from.
std::string default_artwork_dir();

}  // namespace uitest
