// The title bar is kept once composed and drawn again only when what it is
// drawn from changes: each case changes one of those and checks the next
// frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/ac_window.h"
#include "display/bmp.h"
#include "display/text_lines.h"
#include "display/title.h"
#include "tests/support/display_fixture.h"
#include "tests/support/frame_check.h"

namespace {

using uitest::Frame;
using uitest::kStartColour;
using uitest::kTitleColour;
using uitest::SameFrame;

struct TitleCase {
  const char *name;
  std::function<void(sim::DeviceRoot &)> change;  // what changes between the two draws
  const char *number;                             // the extension the second frame shows
  int x;                                          // the column its text starts at
  uint32_t paper, ink;                            // its title picture and text colours
};

void PrintTo(const TitleCase &c, std::ostream *os) { *os << c.name; }

class TitleTest : public uitest::DisplayTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, TheNextFrameShowsTheChange) {
  const TitleCase &c = GetParam();
  uisvr_load_title();  // composed and kept
  c.change(*root);
  uisvr_load_title();

  // The bar is rows 110-127; its middle-font line (16 rows, a margin of
  // (18 - 16) / 3 = 0) has its top at row 127, centred across 160 columns.
  Frame expected;
  expected.fill(0, 159, 0, 127, kStartColour);
  expected.fill(0, 159, 110, 127, c.paper).text(c.x, 127, middle_font, std::string("Extension ") + c.number, c.ink);
  std::vector<uint8_t> frame(shadow_frame(), shadow_frame() + FB_BYTES);
  EXPECT_TRUE(SameFrame(frame, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TitleTest,
    ::testing::Values(
        TitleCase{"Nothing", [](sim::DeviceRoot &) {}, "305", 28, kTitleColour, 0},
        TitleCase{"Number", [](sim::DeviceRoot &r) { r.set_syscfg({{"SIP_LOCAL_PHONE_NUM", "4711"}}); }, "4711", 24,
                  kTitleColour, 0},
        TitleCase{"Picture",
                  [](sim::DeviceRoot &r) { uitest::write_plain_picture(r, "title.bmp", 160, 18, 0x20a040); }, "305", 28,
                  0x20a040, 0},
        TitleCase{"Ink", [](sim::DeviceRoot &) { get_title_window()->foreground = 0xffffff; }, "305", 28, kTitleColour,
                  0xffffff},
        // The file is as before, but the window's pixels were loaded from
        // another picture since: they are made from the file again, also
        // for a bar that is drawn anew.
        TitleCase{"WindowLoadedElsewhere",
                  [](sim::DeviceRoot &r) {
                    load_image_to_window("/usr/etc/icon/wallpaper.bmp", get_title_window());
                    r.set_syscfg({{"SIP_LOCAL_PHONE_NUM", "4711"}});
                  },
                  "4711", 24, kTitleColour, 0}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
