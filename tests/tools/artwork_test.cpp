// The default artwork under assets/: each picture at its window's size, in
// step with its PNG source, unchanged through PNG and back, and in colours the
// panel shows exactly; the icons blend into the title bar they sit on.
#include <ostream>
#include <string>
#include <utility>

#include "tests/tools/scratch_dir.h"
#include "tools/picture.h"

namespace {

using pictest::read_bytes;
using pictest::scratch_dir;

const std::string assets = std::string(UISVR_SOURCE_DIR) + "/assets/";

struct asset {
  const char *name;
  int width, height;  // of the window it is loaded into
};

void PrintTo(const asset &a, std::ostream *os) { *os << a.name; }

const asset artwork[] = {
    {"startup", 160, 128}, {"wallpaper", 160, 128}, {"title", 160, 18},
    {"mute", 16, 16},      {"call", 16, 16},
};

pic::Image read_asset(const std::string &name) {
  pic::Image img;
  std::string error;
  EXPECT_TRUE(pic::read_panel_bmp(assets + name + ".bmp", &img, &error)) << error;
  return img;
}

class PictureArtwork : public testing::TestWithParam<asset> {};

TEST_P(PictureArtwork, SurvivesPngAndBackByteForByte) {
  const asset a = GetParam();
  const std::string dir = scratch_dir();
  const pic::Image img = read_asset(a.name);
  ASSERT_EQ(img.width, a.width);
  ASSERT_EQ(img.height, a.height);

  pic::Image source;
  std::string error;
  ASSERT_TRUE(pic::read_png(assets + "src/" + a.name + ".png", &source, &error)) << error;
  EXPECT_EQ(source.pixels, img.pixels) << "assets/src/" << a.name << ".png differs";
  EXPECT_EQ(pic::to_panel_colours(img).pixels, img.pixels) << "colours the panel cannot show";

  pic::Image back;
  ASSERT_TRUE(pic::write_png(dir + "/a.png", img, &error)) << error;
  ASSERT_TRUE(pic::read_png(dir + "/a.png", &back, &error)) << error;
  ASSERT_TRUE(pic::write_panel_bmp(dir + "/a.bmp", back, &error)) << error;
  EXPECT_EQ(read_bytes(dir + "/a.bmp"), read_bytes(assets + a.name + ".bmp"));
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureArtwork, testing::ValuesIn(artwork));

// The icons cover the top 16 rows of the title bar's last 32 columns, the call
// icon left of the mute icon. Their outer pixels match the bar beneath, so no
// box shows around them.
TEST(PictureArtworkIcons, BlendIntoTheTitleBar) {
  const pic::Image title = read_asset("title");
  for (const auto &[name, left] : {std::pair{"call", 128}, std::pair{"mute", 144}}) {
    const pic::Image icon = read_asset(name);
    ASSERT_EQ(icon.pixels.size(), 256u);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        if (x != 0 && x != 15 && y != 0 && y != 15) continue;
        EXPECT_EQ(icon.pixels[y * 16 + x], title.pixels[y * 160 + left + x])
            << name << " at (" << x << ", " << y << ")";
      }
  }
}

}  // namespace
