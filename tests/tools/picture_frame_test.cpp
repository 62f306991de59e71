// The panel frame as a picture, the panel's colours, and resampling.
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "tools/picture.h"

namespace {

// A pixel set in a frame: (x, y from the top), its three bytes, and the
// colour it must come out as.
struct frame_pixel {
  int x, y;
  uint8_t red, green, blue;
  uint32_t colour;
};

const frame_pixel placed[] = {
    {0, 0, 63, 63, 63, 0xffffff},
    {7, 5, 0, 63, 25, 0x00ff65},     // 25 = 011001 -> 01100101
    {159, 0, 25, 0, 0, 0x650000},    // end of the first row
    {0, 1, 0, 0, 32, 0x000082},      // start of the second
    {80, 64, 1, 62, 0xc0 | 25, 0x04fb65},  // bits above the low 6 do not count
    {159, 127, 1, 2, 3, 0x04080c},   // the last byte of the frame
};

TEST(PictureFrame, PlacesAndExpandsEveryPixel) {
  std::vector<uint8_t> frame(pic::panel_frame_bytes, 0);
  for (const frame_pixel &p : placed) {
    const size_t at = 3 * (static_cast<size_t>(p.x) + 160 * static_cast<size_t>(p.y));
    frame[at] = p.red;
    frame[at + 1] = p.green;
    frame[at + 2] = p.blue;
  }
  const pic::Image img = pic::frame_to_image(frame.data(), frame.size());
  ASSERT_EQ(img.width, 160);
  ASSERT_EQ(img.height, 128);
  ASSERT_EQ(img.pixels.size(), 160u * 128u);

  std::vector<uint32_t> expected(160 * 128, 0);
  for (const frame_pixel &p : placed) expected[static_cast<size_t>(p.y) * 160 + p.x] = p.colour;
  for (size_t k = 0; k < expected.size(); ++k)
    ASSERT_EQ(img.pixels[k], expected[k]) << "pixel (" << k % 160 << ", " << k / 160 << ")";
}

TEST(PictureFrame, WrongSizeGivesNoPicture) {
  const std::vector<uint8_t> frame(pic::panel_frame_bytes + 3, 0);
  for (size_t size : {size_t{0}, pic::panel_frame_bytes - 3, pic::panel_frame_bytes - 1,
                      pic::panel_frame_bytes + 1, pic::panel_frame_bytes + 3}) {
    const pic::Image img = pic::frame_to_image(frame.data(), size);
    EXPECT_EQ(img.width, 0) << size;
    EXPECT_TRUE(img.pixels.empty()) << size;
  }
}

// to_panel_colours shows a colour as a frame of it shows: each component's
// bits 23-18, 15-10 and 7-2 sent to the panel, and read back.
TEST(PictureFrame, PanelColoursAreWhatAFrameShows) {
  const std::vector<uint32_t> colours = {0xffffff, 0xff0000, 0x00ff00, 0x654321,
                                         0x000000, 0x030303, 0xfcfdfe, 0x808182};
  std::vector<uint8_t> frame(pic::panel_frame_bytes, 0);
  for (size_t k = 0; k < colours.size(); ++k) {
    frame[3 * k] = static_cast<uint8_t>(colours[k] >> 18 & 63);
    frame[3 * k + 1] = static_cast<uint8_t>(colours[k] >> 10 & 63);
    frame[3 * k + 2] = static_cast<uint8_t>(colours[k] >> 2 & 63);
  }
  const pic::Image shown = pic::frame_to_image(frame.data(), frame.size());
  const pic::Image panel =
      pic::to_panel_colours(pic::Image{static_cast<int>(colours.size()), 1, colours});
  for (size_t k = 0; k < colours.size(); ++k) EXPECT_EQ(panel.pixels[k], shown.pixels[k]) << k;
  EXPECT_EQ(panel.pixels[3], 0x654120u);
}

struct resize {
  int from_w, from_h, to_w, to_h;
};

void PrintTo(const resize &r, std::ostream *os) {
  *os << r.from_w << "x" << r.from_h << " to " << r.to_w << "x" << r.to_h;
}

class PictureScale : public testing::TestWithParam<resize> {};

// Whatever the ratio, growing or shrinking on either axis: a plain colour
// stays that colour (the weights of every pixel add up to one), and a
// checkerboard of black and white shrunk to a quarter or less is grey.
TEST_P(PictureScale, KeepsPlainColoursAndAverages) {
  const resize r = GetParam();
  const pic::Image plain{r.from_w, r.from_h,
                         std::vector<uint32_t>(static_cast<size_t>(r.from_w) * r.from_h, 0x3c7fe1)};
  const pic::Image scaled = pic::scale_to(plain, r.to_w, r.to_h);
  ASSERT_EQ(scaled.width, r.to_w);
  ASSERT_EQ(scaled.height, r.to_h);
  for (uint32_t c : scaled.pixels) ASSERT_EQ(c, 0x3c7fe1u);

  if (r.from_w % r.to_w == 0 && r.from_h % r.to_h == 0 && r.from_w / r.to_w % 2 == 0 &&
      r.from_h / r.to_h % 2 == 0) {
    pic::Image checker{r.from_w, r.from_h, {}};
    for (int y = 0; y < r.from_h; ++y)
      for (int x = 0; x < r.from_w; ++x) checker.pixels.push_back((x + y) % 2 ? 0xffffff : 0);
    for (uint32_t c : pic::scale_to(checker, r.to_w, r.to_h).pixels) ASSERT_EQ(c, 0x808080u);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureScale,
                         testing::Values(resize{640, 512, 160, 128}, resize{4, 4, 2, 2},
                                         resize{333, 100, 160, 128}, resize{7, 3, 160, 18},
                                         resize{1, 1, 16, 16}, resize{160, 128, 160, 128}));

}  // namespace
