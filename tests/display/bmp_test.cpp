// Picture files: the reader's messages and failures, and loading into a
// window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "display/bmp.h"
#include "sim/panel_bmp.h"
#include "sim/partition_image.h"
#include "tests/support/display_fixture.h"

namespace {

using uitest::DisplayTest;

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// Stores the value with its lowest byte first, the order of BMP header fields. The vector must
// already reach to at + 3; nothing is checked here.
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// A valid 2 x 2 picture, the bytes to damage.
std::vector<uint8_t> picture() {
  // The file has 54 header bytes and 4 x 3 = 12 pixel bytes, 66 in all: the rows of 6 bytes are
  // not padded to a multiple of four.
  return sim::encode_panel_bmp(2, 2, {0xff0000, 0x00ff00, 0x0000ff, 0xffffff});
}

struct BadFile {
  const char *name;
  std::vector<uint8_t> bytes;
  const char *err;  // what standard error says (line numbers as "N")
  const char *out;  // what standard output says
};

void PrintTo(const BadFile &c, std::ostream *os) { *os << c.name; }

// Works on a copy, so one valid picture can serve many cases. The offsets used in this file are 2
// for the file size, 22 for the height and 46 for the number of colours used.
std::vector<uint8_t> with(std::vector<uint8_t> b, size_t at, uint32_t v) {
  put32(b, at, v);
  return b;
}

// Turns ":123: " into ":N: ", so the expected messages do not change whenever a line is added to
// the reader's source.
std::string without_lines(const std::string &log) {
  return std::regex_replace(log, std::regex(":[0-9]+: "), ":N: ");
}

// DisplayTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadPictureTest : public uitest::DisplayTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadPictureTest, IsRefusedWithItsMessageAndNoBuffer) {
  const BadFile &c = GetParam();
  // The file goes into the simulated device's root, while the reader is given the path as it is on
  // the device.
  sim::write_file(root->file("/usr/etc/icon/bad.bmp"), c.bytes);
  bmp_info info{};
  // A short read sets no errno, and the messages print its text. Clearing it gives the expected
  // "Success" instead of the text of some earlier error.
  errno = 0;
  CaptureStderr();
  CaptureStdout();
  EXPECT_EQ(getBMPdata(&info, "/usr/etc/icon/bad.bmp", 0), -1);
  std::string out = GetCapturedStdout();
  EXPECT_EQ(without_lines(GetCapturedStderr()), c.err);
  EXPECT_EQ(out, c.out);
  // A refused picture leaves the caller nothing to free.
  EXPECT_EQ(info.data, nullptr);
}

const std::vector<uint8_t> kValid = picture();

// The cuts fall inside the 14-byte file header (12), inside the information header (30) and just
// behind both (54). A file size of 54 leaves 54 - 54 = 0 bytes for pixels and is refused from the
// header alone, while NoPixelBytes still claims 66 and fails only when the pixels are read.
INSTANTIATE_TEST_SUITE_P(
    Files, BadPictureTest,
    ::testing::Values(
        BadFile{"TwelveBytes", std::vector<uint8_t>(kValid.begin(), kValid.begin() + 12),
                "[1] bmp:getImageInfo:N: SYS ERROR: Success\n", "get image info failed!"},
        BadFile{"ThirtyBytes", std::vector<uint8_t>(kValid.begin(), kValid.begin() + 30),
                "[1] bmp:getImageInfo:N: SYS ERROR: Success\n[4] bmp:getBMPdata:N: get image info failed!\n", ""},
        BadFile{"NegativeHeight", with(kValid, 22, static_cast<uint32_t>(-2)),
                "[4] bmp:getBMPdata:N: get image info failed!\n", ""},
        BadFile{"FileSizeAtTheDataOffset", with(kValid, 2, 54), "[4] bmp:getBMPdata:N: bitmap size out of range\n",
                ""},
        BadFile{"NoPixelBytes", std::vector<uint8_t>(kValid.begin(), kValid.begin() + 54),
                "[1] bmp:getBMPdata:N: SYS ERROR: Success\n", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DisplayTest, AMissingPictureIsNamedInTheMessage) {
  bmp_info info{};
  CaptureStderr();
  EXPECT_EQ(getBMPdata(&info, "/usr/etc/icon/none.bmp", 0), -1);
  EXPECT_EQ(without_lines(GetCapturedStderr()),
            "[4] bmp:getBMPdata:N: open /usr/etc/icon/none.bmp failed! No such file or directory\n");
}

TEST_F(DisplayTest, TheHeaderFieldsComeBackAndOnlyTheHeaderWhenAsked) {
  // The 7 has no effect on the pixels; it only makes the field differ from its usual value, so
  // that reading it can be seen.
  std::vector<uint8_t> bytes = with(picture(), 46, 7);
  sim::write_file(root->file("/usr/etc/icon/p.bmp"), bytes);
  bmp_info info{};
  // With 1 as the last argument the buffer is still allocated at its full 12 bytes but stays zero,
  // so the caller has to free it in this mode too.
  ASSERT_EQ(getBMPdata(&info, "/usr/etc/icon/p.bmp", 1), 0);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.file_size, 66);
  EXPECT_EQ(info.colours_used, 7);
  ASSERT_EQ(info.data_size, 12);
  EXPECT_EQ(std::vector<uint8_t>(info.data, info.data + 12), std::vector<uint8_t>(12, 0));
  free(info.data);
  ASSERT_EQ(getBMPdata(&info, "/usr/etc/icon/p.bmp", 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(info.data, info.data + 12), std::vector<uint8_t>(bytes.begin() + 54, bytes.end()));
  free(info.data);
}

TEST_F(DisplayTest, ASizeFieldLargerThanTheFileTakesNoMoreThanTheFileHolds) {
  // The size field claims almost 2 GiB. It is reported as stored, but the buffer follows the real
  // file: 66 - 54 = 12 bytes.
  sim::write_file(root->file("/usr/etc/icon/big.bmp"), with(picture(), 2, 0x7ffffff0));
  bmp_info info{};
  ASSERT_EQ(getBMPdata(&info, "/usr/etc/icon/big.bmp", 0), 0);
  EXPECT_EQ(info.file_size, 0x7ffffff0);
  EXPECT_EQ(info.data_size, 12);
  free(info.data);
}

TEST_F(DisplayTest, AShortPictureIsPaddedWithBlackAndAFailedOneLeavesTheWindow) {
  window *w = create_window(0, 0, 4, 2, 0x123456, 0, nullptr, "t", 0, 0);
  // Two pixels of eight: the rest becomes black.
  sim::write_file(root->file("/usr/etc/icon/short.bmp"), sim::encode_panel_bmp(2, 1, {0xff0000, 0x0000ff}));
  load_image_to_window("/usr/etc/icon/short.bmp", w);
  std::vector<colour> got;
  for (int k = 0; k < 8; ++k) got.push_back(window_pixel(w, k));
  // The window keeps the upper six bits of each colour channel, so 0xff comes back as 0xfc.
  EXPECT_EQ(got, (std::vector<colour>{0xfc0000, 0x0000fc, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(w->image, nullptr);
  // Captured only to keep the expected message out of the test's output.
  CaptureStderr();
  load_image_to_window("/usr/etc/icon/none.bmp", w);
  GetCapturedStderr();
  // Still the red of the picture before: a failed load must not clear the window first.
  EXPECT_EQ(window_pixel(w, 0), 0xfc0000);
  destroy_window(w);
}

// A picture larger than one read, cut inside a pixel past the first read:
// every whole pixel the file holds is shown, the cut one and the rest black.
TEST_F(DisplayTest, APictureCutPastItsFirstReadKeepsEveryWholePixel) {
  constexpr int kWidth = 100, kHeight = 10, kHeld = 700;  // pixels the file holds whole
  std::vector<uint32_t> colours(kWidth * kHeight);
  // The two low bits of each channel are cleared, so the window gives each colour back unchanged.
  // Neighbouring pixels differ (pixel 5 is 0x141414, pixel 6 is 0x181818), so a shift by one pixel
  // would be noticed.
  for (size_t k = 0; k < colours.size(); ++k) colours[k] = static_cast<uint32_t>(k * 0x040404) & 0xfcfcfc;
  std::vector<uint8_t> bytes = sim::encode_panel_bmp(kWidth, kHeight, colours);
  // 54 + 2100 + 2 = 2156 bytes: pixel 700 has two of its three bytes.
  bytes.resize(54 + 3 * kHeld + 2);  // and two bytes of the next pixel
  sim::write_file(root->file("/usr/etc/icon/cut.bmp"), bytes);
  window *w = create_window(0, 0, kWidth, kHeight, 0x123456, 0, nullptr, "t", 0, 0);
  load_image_to_window("/usr/etc/icon/cut.bmp", w);
  // Pixels 0 to 699 must be exact. Pixel 700 must be black as a whole, not a colour made from its
  // two bytes.
  for (int k = 0; k < kWidth * kHeight; ++k)
    ASSERT_EQ(window_pixel(w, k), k < kHeld ? static_cast<colour>(colours[k]) : 0) << "pixel " << k;
  destroy_window(w);
}

TEST_F(DisplayTest, TheFirstStoredRowIsTheTopRow) {
  std::vector<uint32_t> pixels(160 * 128, 0x0000ff);
  // Only the first 160 pixels, the first row in the file, are red.
  for (int x = 0; x < 160; ++x) pixels[x] = 0xff0000;
  sim::write_panel_bmp(root->file("/usr/etc/icon/rows.bmp"), 160, 128, pixels);
  load_image_to_window("/usr/etc/icon/rows.bmp", get_root());
  uitest::Frame expected;
  // Frame rows count from the bottom, so row 127 is the top of the screen. The second fill paints
  // the red row over the blue.
  expected.fill(0, 159, 0, 127, 0x0000fc).fill(0, 159, 127, 127, 0xfc0000);
  EXPECT_TRUE(uitest::SameFrame(fb(), expected));
}

}  // namespace
