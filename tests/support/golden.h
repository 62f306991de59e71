// Golden frames: PNG files under tests/golden/, compared exactly with the
// frame the panel received.
//
// UISVR_UPDATE_GOLDEN=1 writes the received frames as the new golden files
// instead (./run golden). A failed comparison leaves NAME.actual.png and
// NAME.diff.png (differing pixels in red over a dimmed copy) in the test
// output folder. UISVR_FRAME_DUMP=DIR also writes each compared frame as
// DIR/NAME.frame, raw, for the picture tool.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace uitest {

::testing::AssertionResult MatchesGolden(const std::vector<uint8_t> &frame, const std::string &name);

// The folder of the default artwork, for DeviceRootOptions::pictures_from.
std::string default_artwork_dir();

}  // namespace uitest
