// Text with a transparent background over patterned pictures: each pixel
// around the ink must come from its own place in the picture beneath, also
// where the text is cut at the screen's edges and in the title bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/display_fixture.h"

namespace {

using uitest::Frame;
using uitest::kBlack;
using uitest::pattern_pixel;
using uitest::SameFrame;

// A picture `w` x `h` of pattern `tag` with its top-left pixel at column x0,
// screen row top.
void picture(Frame &f, int tag, int x0, int top, int w, int h) {
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) f.fill(x0 + col, x0 + col, top - row, top - row, pattern_pixel(tag, col, row));
}

class PictureTextTest : public uitest::PatternServerTest {
 protected:
  // Sends a screen command and gives the frame that follows it.
  std::vector<uint8_t> show(char letter, const std::string &markup) {
    if (client == nullptr) client = connect();
    uint64_t before = root->panel().frame_count();
    client->send_frame(letter, markup);
    EXPECT_TRUE(step_until([&] { return root->panel().frame_count() > before; }));
    return root->panel().frame();
  }
  std::unique_ptr<uitest::Client> client;
};

TEST_F(PictureTextTest, TheStartPictureIsShownPixelForPixel) {
  Frame expected;
  picture(expected, uitest::kStartTag, 0, 127, 160, 128);
  EXPECT_TRUE(SameFrame(root->panel().frame(), expected));
}

// Seven lines on the whole panel: a line of 30 small cells (6 x 11), five
// of 12 large ones (12 x 22) and 30 small again, 132 rows in all. The
// margin is (128 - 132) / 3 = -1, so the first line's top is row 128 and
// the last one's row 7; the small lines start at column (160 - 180) / 2 =
// -10. Every edge of the screen cuts cells.
TEST_F(PictureTextTest, TextCutAtEveryEdgeShowsThePictureAroundItsInk) {
  const std::vector<std::string> lines = {"Ab1Cd2Ef3Gh4Ij5KlM6nO7pQ8rS9tU", "qpWdbLmN6oPq", "R7sT8uVw9XyZ",
                                          "0aBcDeFgHiJk", "LMnOpQrStUvW", "xYz01234ab56",
                                          "Zy9Xw8Vu7Ts6Rq5Po4Nm3Lk2Ji1HgF"};
  std::string markup = "disp\n";
  for (const std::string &l : lines) markup += "<L" + l + "\n";
  std::vector<uint8_t> frame = show('w', markup);
  Frame expected;
  picture(expected, uitest::kStartTag, 0, 127, 160, 128);
  expected.text(-10, 128, small_font, lines[0], kBlack);
  for (int k = 1; k <= 5; ++k) expected.text(8, 139 - 22 * k, large_font, lines[k], kBlack);
  expected.text(-10, 7, small_font, lines[6], kBlack);
  EXPECT_TRUE(SameFrame(frame, expected));
}

// A text screen below the title bar: the title picture in rows 110-127 with
// the extension over it, and a line centred in rows 0-109 below.
TEST_F(PictureTextTest, TheTitleBarShowsItsPictureAroundTheExtension) {
  std::vector<uint8_t> frame = show('T', "disp\n<MqpWdb\n");
  Frame expected;
  picture(expected, uitest::kStartTag, 0, 127, 160, 128);
  picture(expected, uitest::kTitleTag, 0, 127, 160, 18);
  expected.text(28, 127, middle_font, "Extension 305", kBlack);
  expected.text(50, 80, large_font, "qpWdb", kBlack);  // (110 - 22) / 3 = 29 below row 109
  EXPECT_TRUE(SameFrame(frame, expected));
}

}  // namespace
