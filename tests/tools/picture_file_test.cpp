// The picture files: the panel BMP as the virtual hardware writes it and
// damaged ones refused without harm; PNG files of every colour type read as
// the colours they show on black.
#include <png.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/panel_bmp.h"
#include "tests/tools/allocation_probe.h"
#include "tests/tools/plain_png.h"
#include "tests/tools/scratch_dir.h"
#include "tools/picture.h"

namespace {

using pictest::read_bytes;
using pictest::scratch_dir;
using pictest::write_bytes;
using bytes = std::vector<uint8_t>;

// A picture whose every pixel differs from its neighbours in all three
// components, with a width whose rows are not a multiple of 4 bytes.
pic::Image sample_image(int width, int height) {
  pic::Image img{width, height, {}};
  for (int k = 0; k < width * height; ++k)
    img.pixels.push_back(static_cast<uint32_t>((k * 37 + 11) % 256) << 16 |
                         static_cast<uint32_t>((k * 59 + 3) % 256) << 8 |
                         static_cast<uint32_t>((k * 83 + 200) % 256));
  return img;
}

void put32(bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ------------------------------------------------------------ panel BMP ---

// The same bytes as the encoder of the virtual hardware, and back again.
TEST(PictureBmp, WritesWhatTheVirtualHardwareWritesAndReadsItBack) {
  const std::string dir = scratch_dir();
  const pic::Image img = sample_image(5, 3);
  std::string error;
  ASSERT_TRUE(pic::write_panel_bmp(dir + "/p.bmp", img, &error)) << error;
  EXPECT_EQ(read_bytes(dir + "/p.bmp"), sim::encode_panel_bmp(img.width, img.height, img.pixels));

  pic::Image back;
  ASSERT_TRUE(pic::read_panel_bmp(dir + "/p.bmp", &back, &error)) << error;
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, img.pixels);
}

struct damage {
  const char *what;
  std::function<void(bytes &)> apply;  // to a good 4 x 3 picture of 90 bytes
};

void PrintTo(const damage &d, std::ostream *os) { *os << d.what; }

const damage damages[] = {
    {"empty file", [](bytes &b) { b.clear(); }},
    {"shorter than the header", [](bytes &b) { b.resize(30); }},
    {"pixel data cut short", [](bytes &b) { b.pop_back(); }},
    {"pixel data cut short, file size field to match",
     [](bytes &b) {
       b.pop_back();
       put32(b, 2, static_cast<uint32_t>(b.size()));
     }},
    {"file size field larger than the file", [](bytes &b) { put32(b, 2, 1000); }},
    {"data offset beyond the file", [](bytes &b) { put32(b, 10, 4096); }},
    {"data offset inside the header", [](bytes &b) { put32(b, 10, 14); }},
    {"negative height", [](bytes &b) { put32(b, 22, static_cast<uint32_t>(-3)); }},
    {"negative width", [](bytes &b) { put32(b, 18, static_cast<uint32_t>(-4)); }},
    {"zero width", [](bytes &b) { put32(b, 18, 0); }},
    {"sizes far beyond the file", [](bytes &b) { put32(b, 18, 8192), put32(b, 22, 8192); }},
    {"sizes that overflow 32 bits", [](bytes &b) { put32(b, 18, 0x7fffffff), put32(b, 22, 0x7fffffff); }},
    {"not 24 bits per pixel", [](bytes &b) { b[28] = 32; }},
    {"compressed", [](bytes &b) { b[30] = 1; }},
    {"no BM signature", [](bytes &b) { b[0] = 'X'; }},
};

class PictureBmpDamaged : public testing::TestWithParam<damage> {};

// Refused with a message naming the file, the picture given left as it was,
// and never an allocation larger than the file.
TEST_P(PictureBmpDamaged, IsRefused) {
  const std::string path = scratch_dir() + "/damaged.bmp";
  bytes file = sim::encode_panel_bmp(4, 3, sample_image(4, 3).pixels);
  GetParam().apply(file);
  write_bytes(path, file);

  pic::Image out = sample_image(2, 2);
  std::string error;
  pictest::reset_largest_allocation();
  EXPECT_FALSE(pic::read_panel_bmp(path, &out, &error));
  // The message (the path and the sizes it names) is the largest allowed
  // allocation besides the file's own bytes.
  EXPECT_LE(pictest::largest_allocation(), 256u + path.size() + error.size() + file.size());
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.pixels, sample_image(2, 2).pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureBmpDamaged, testing::ValuesIn(damages));

// ------------------------------------------------------------------ PNG ---

TEST(PicturePng, RoundTripsEveryColour) {
  const std::string dir = scratch_dir();
  const pic::Image img = sample_image(7, 5);
  std::string error;
  ASSERT_TRUE(pic::write_png(dir + "/p.png", img, &error)) << error;
  pic::Image back;
  ASSERT_TRUE(pic::read_png(dir + "/p.png", &back, &error)) << error;
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.pixels, img.pixels);
}

// A one-row PNG of another colour type, written by libpng itself.
struct png_input {
  const char *what;
  int colour_type, bit_depth;
  bytes row;                          // as stored
  std::vector<png_color> palette;     // for PNG_COLOR_TYPE_PALETTE
  bytes transparency;                 // tRNS alpha of each palette entry
  std::vector<uint32_t> expected;     // the pixels read, on black
};

void PrintTo(const png_input &p, std::ostream *os) { *os << p.what; }

void write_test_png(const std::string &path, const png_input &in) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not write " << path;
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(in.expected.size()), 1, in.bit_depth,
               in.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!in.palette.empty())
    png_set_PLTE(png, info, in.palette.data(), static_cast<int>(in.palette.size()));
  if (!in.transparency.empty())
    png_set_tRNS(png, info, in.transparency.data(), static_cast<int>(in.transparency.size()),
                 nullptr);
  png_write_info(png, info);
  png_write_row(png, in.row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  fclose(f);
}

const png_input png_inputs[] = {
    {"gray, 8 bits", PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x80, 0xff}, {}, {},
     {0x000000, 0x808080, 0xffffff}},
    {"gray, 1 bit", PNG_COLOR_TYPE_GRAY, 1, {0b01100000}, {}, {}, {0x000000, 0xffffff, 0xffffff}},
    {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2},
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {255, 0, 128}, {0xff0000, 0x000000, 0x000080}},
    {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 50, 128, 10, 20, 30, 255}, {}, {},
     {0x643219, 0x0a141e}},
    {"gray and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0xff, 0x40, 0x20, 0x00}, {}, {},
     {0x404040, 0x000000}},
    {"RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xab, 0xcd, 0xff, 0xff}, {}, {},
     {0x12abff}},
};

class PicturePngInput : public testing::TestWithParam<png_input> {};

TEST_P(PicturePngInput, ReadsAsEightBitRgb) {
  const std::string path = scratch_dir() + "/in.png";
  write_test_png(path, GetParam());
  pic::Image img;
  std::string error;
  ASSERT_TRUE(pic::read_png(path, &img, &error)) << error;
  EXPECT_EQ(img.height, 1);
  EXPECT_EQ(img.pixels, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Types, PicturePngInput, testing::ValuesIn(png_inputs));

// The size a PNG declares is checked before anything is allocated for its
// pixels: past the limit, a clear refusal and no allocation near its size;
// at the limit, the picture is read.
struct png_size_case {
  png_uint_32 width, height;
  bool readable;
};

void PrintTo(const png_size_case &c, std::ostream *os) { *os << c.width << "x" << c.height; }

class PicturePngSize : public testing::TestWithParam<png_size_case> {};

TEST_P(PicturePngSize, IsCheckedBeforeThePixelsAreAllocated) {
  const png_size_case &c = GetParam();
  const std::string path = scratch_dir() + "/big.png";
  pictest::write_plain_png(path, c.width, c.height);
  pic::Image img;
  std::string error;
  pictest::reset_largest_allocation();
  const bool read = pic::read_png(path, &img, &error);
  const size_t largest = pictest::largest_allocation();
  EXPECT_EQ(read, c.readable) << error;
  if (c.readable) {
    EXPECT_EQ(img.pixels.size(), size_t{c.width} * c.height);
  } else {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_NE(error.find("too large: " + size), std::string::npos) << error;
    EXPECT_LT(largest, size_t{1} << 20) << "memory was taken for the declared pixels";
    EXPECT_EQ(img.width, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PicturePngSize,
                         testing::Values(png_size_case{8192, 8192, false},
                                         png_size_case{4097, 4096, false},
                                         png_size_case{8192, 2048, true}));

// Not a PNG at all, or one cut off in its pixel data: refused, not a crash.
TEST(PicturePng, RefusesDamagedFiles) {
  const std::string dir = scratch_dir();
  std::string error;
  ASSERT_TRUE(pic::write_png(dir + "/good.png", sample_image(40, 30), &error)) << error;
  bytes good = read_bytes(dir + "/good.png");
  write_bytes(dir + "/cut.png", bytes(good.begin(), good.begin() + static_cast<long>(good.size()) / 2));
  write_bytes(dir + "/text.png", bytes{'h', 'e', 'l', 'l', 'o'});

  for (const char *name : {"/cut.png", "/text.png", "/missing.png"}) {
    pic::Image img;
    error.clear();
    EXPECT_FALSE(pic::read_png(dir + name, &img, &error)) << name;
    EXPECT_NE(error.find(name + 1), std::string::npos) << error;
    EXPECT_EQ(img.width, 0);
  }
}

}  // namespace
