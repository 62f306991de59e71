/*
 * Judges a received frame twice, against the stored PNG and against the composed screen, and
 * passes it when both agree. In update mode the composition alone decides, and the PNG is
 * overwritten. A mismatch with the PNG leaves pictures of the frame and of the differences behind.
 */
#include "tests/support/golden.h"

#include <cstdlib>
#include <fstream>

#include "tools/picture.h"

namespace uitest {

namespace {

std::string output_dir() {
  const char *dir = getenv("UISVR_TEST_OUTPUT");
  return dir != nullptr ? dir : ".";
}

}  // namespace

std::string default_artwork_dir() { return std::string(UISVR_SOURCE_DIR) + "/assets"; }

::testing::AssertionResult MatchesGolden(const std::vector<uint8_t> &frame, const std::string &name,
                                         const Frame &composed) {
  pic::Image actual = pic::frame_to_image(frame.data(), frame.size());
  if (actual.pixels.empty()) return ::testing::AssertionFailure() << "not a frame: " << frame.size() << " bytes";
  // Done before the result of either comparison is used, so a frame that fails is dumped too.
  if (const char *dump = getenv("UISVR_FRAME_DUMP"))
    std::ofstream(std::string(dump) + "/" + name + ".frame", std::ios::binary)
        .write(reinterpret_cast<const char *>(frame.data()), frame.size());
  std::string golden = std::string(UISVR_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  std::string error;
  ::testing::AssertionResult composition = SameFrame(frame, composed);
  const char *update = getenv("UISVR_UPDATE_GOLDEN");
  // A value starting with 1 turns updating on; an unset or empty variable, or 0, leaves the
  // comparison in force.
  if (update != nullptr && update[0] == '1') {
    if (!composition)
      return ::testing::AssertionFailure() << golden << " not written: the frame is not its composition: "
                                           << composition.message();
    if (!pic::write_png(golden, actual, &error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }
  pic::Image expected;
  if (!pic::read_png(golden, &expected, &error))
    return ::testing::AssertionFailure() << error << " (make it with ./run golden)";
  if (expected.width == actual.width && expected.height == actual.height && expected.pixels == actual.pixels) {
    // Without this check a golden file made from a wrong screen would go on passing.
    if (!composition)
      return ::testing::AssertionFailure() << "the frame is its golden but not its composition: "
                                           << composition.message();
    return ::testing::AssertionSuccess();
  }

  pic::Image diff = actual;
  int differ = 0;
  for (size_t k = 0; k < diff.pixels.size(); ++k) {
    // The golden may have another size; pixels past its end count as different instead of being
    // read out of bounds.
    bool same = k < expected.pixels.size() && expected.pixels[k] == actual.pixels[k];
    if (!same) ++differ;
    uint32_t p = actual.pixels[k];
    // The shift dims each channel to a quarter, and the mask drops the bits that slide in from the
    // channel above: 0xfc becomes 0x3f.
    diff.pixels[k] = same ? ((p >> 2) & 0x3f3f3f) : 0xff0000;
  }
  std::string base = output_dir() + "/" + name;
  pic::write_png(base + ".actual.png", actual, nullptr);
  pic::write_png(base + ".diff.png", diff, nullptr);
  return ::testing::AssertionFailure() << differ << " pixels differ from " << golden << "; see " << base
                                       << ".actual.png and " << base << ".diff.png"
                                       << (composition ? "" : "; nor is it its composition: ")
                                       << (composition ? "" : composition.message());
}

}  // namespace uitest
