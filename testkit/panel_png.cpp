// The panel compared with PNG files: the golden pictures of an
// application's screens.
#include <cstdlib>
#include <filesystem>

#include "testkit/terminal_impl.h"
#include "tools/picture.h"

namespace uisvr::testkit {

namespace fs = std::filesystem;

namespace {

// How long the panel must stay still before UISVR_TESTKIT_UPDATE=1 takes
// it: only when making golden pictures, never in a test's run.
constexpr std::chrono::milliseconds STILL_FOR{300};

// Only the first character counts: "1" and "10" both switch it on, "true" does not.
bool update_mode() {
  const char *env = getenv("UISVR_TESTKIT_UPDATE");
  return env != nullptr && env[0] == '1';
}

pic::Image panel_image(const Terminal &term) {
  const std::vector<uint8_t> frame = term.frame();
  return pic::frame_to_image(frame.data(), frame.size());
}

// The right and bottom edges are exclusive: x = 10 with width = 5 covers columns 10 to 14, and an
// area of zero width or height covers nothing.
bool ignored(const std::vector<Area> &ignore, int x, int y) {
  for (const Area &a : ignore)
    if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) return true;
  return false;
}

// Whether the pictures agree outside the ignored areas.
bool same_image(const pic::Image &a, const pic::Image &b, const std::vector<Area> &ignore) {
  // Checked first because the loop below uses one index for both pixel arrays.
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return false;
  if (ignore.empty()) return a.pixels == b.pixels;
  for (size_t k = 0; k < a.pixels.size(); ++k)
    if (a.pixels[k] != b.pixels[k] && !ignored(ignore, static_cast<int>(k) % a.width, static_cast<int>(k) / a.width))
      return false;
  return true;
}

// The differing pixels in red over a dimmed copy of `actual` (ignored ones
// count as the same).
pic::Image diff_image(const pic::Image &actual, const pic::Image &expected, const std::vector<Area> &ignore,
                      int *differ) {
  pic::Image diff = actual;
  *differ = 0;
  // When the sizes differ, no pixel is compared by index: each one outside the ignored areas
  // counts as differing and turns red.
  const bool same_size = actual.width == expected.width && actual.height == expected.height;
  for (size_t k = 0; k < diff.pixels.size(); ++k) {
    // Pixels lie row by row: at width 160, k = 325 is x = 5, y = 2.
    const int x = static_cast<int>(k) % actual.width, y = static_cast<int>(k) / actual.width;
    const bool same = (same_size && k < expected.pixels.size() && expected.pixels[k] == actual.pixels[k]) ||
                      ignored(ignore, x, y);
    if (!same) ++*differ;
    // The shift quarters all three channels at once, and the mask clears the bits that slid in
    // from the neighbouring channel: 0xff8040 becomes 0x3f2010.
    diff.pixels[k] = same ? ((actual.pixels[k] >> 2) & 0x3f3f3f) : 0xff0000;
  }
  return diff;
}

::testing::AssertionResult write_golden(const pic::Image &actual, const std::string &png_path) {
  std::string error;
  const fs::path parent = fs::path(png_path).parent_path();
  // A bare file name has an empty parent, which is no folder to create.
  if (!parent.empty()) fs::create_directories(parent);
  if (!pic::write_png(png_path, actual, &error)) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess() << "wrote " << png_path;
}

}  // namespace

::testing::AssertionResult Terminal::matches_png(const std::string &png_path, const std::vector<Area> &ignore) {
  // One snapshot serves the comparison, the count and both written pictures, so they agree even if
  // the panel changes meanwhile.
  const pic::Image actual = panel_image(*this);
  pic::Image expected;
  std::string error;
  if (!pic::read_png(png_path, &expected, &error))
    return ::testing::AssertionFailure() << error << " (UISVR_TESTKIT_UPDATE=1 makes it from the panel)"
                                         << impl_->ended_programs();
  if (same_image(actual, expected, ignore)) return ::testing::AssertionSuccess();

  int differ = 0;
  const pic::Image diff = diff_image(actual, expected, ignore, &differ);
  const std::string dir = impl_->output_dir();
  std::error_code ignored;
  // The error_code overload does not throw, so a folder that cannot be made still leaves the
  // difference reported.
  fs::create_directories(dir, ignored);
  // Only the stem is used: "golden/menu.png" gives menu.actual.png, and so does a menu.png from
  // any other folder.
  const std::string base = (fs::path(dir) / fs::path(png_path).stem()).string();
  pic::write_png(base + ".actual.png", actual, nullptr);
  pic::write_png(base + ".diff.png", diff, nullptr);
  const std::string recording = impl_->keep_recording(base);
  return ::testing::AssertionFailure() << differ << " pixels differ from " << png_path << "; see " << base
                                       << ".actual.png and " << base << ".diff.png"
                                       << (recording.empty() ? "" : ", and the session so far in " + recording)
                                       << impl_->ended_programs();
}

::testing::AssertionResult Terminal::wait_for_png(const std::string &png_path, const std::vector<Area> &ignore) {
  if (update_mode()) {
    wait_for_frame();
    for (;;) {
      const uint64_t n = frame_count();
      // Each new frame restarts the wait; the loop ends once STILL_FOR passes without one.
      if (!impl_->changes.wait_until([&] { return frame_count() != n; }, STILL_FOR)) break;
    }
    return write_golden(panel_image(*this), png_path);
  }
  pic::Image expected;
  std::string error;
  // An unreadable picture skips the wait, and matches_png() reports the error at once.
  if (pic::read_png(png_path, &expected, &error))
    wait_until([&] { return same_image(panel_image(*this), expected, ignore); });
  // The wait's result is not needed: matches_png() compares afresh, and after a timeout it writes
  // the pictures and the message.
  return matches_png(png_path, ignore);
}

}  // namespace uisvr::testkit
