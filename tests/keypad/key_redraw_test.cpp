// The frame after a key is the frame a full redraw of the same state gives,
// whether the server redrew the whole screen or only what the key changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/ac_window.h"
#include "display/window.h"
#include "keypad/dispatch.h"
#include "runtime/control.h"
#include "tests/support/keypad_fixture.h"

namespace {

using uitest::KeypadTest;

// A screen and keys on it. In `keys`, '^' is the Fcn key, '~' one second
// of the clock (a multi-tap letter's commit), '.' a clear key's release,
// 'd' and 'u' a scroll key's press and release (keys of the key-map file's
// keyboards, which the keypad has not), '!' the next command of `between`;
// every other character is the key that gives it.
using Commands = std::vector<std::pair<char, std::string>>;  // command frames, in order

struct KeyCase {
  const char *name;
  Commands screen;
  const char *keys;
  bool alone;  // some key's redraw reaches the frame less than a full one
  Commands between = {};
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

const char *kWorked = "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n";

const KeyCase kCases[] = {
    {"Digits", {{'i', kWorked}}, "2001C1C.CC9", true},
    {"DigitsPastEachFontChange", {{'i', "disp\n<MDial\n<i1\n"}}, "12345678901234567890123", true},
    {"DigitsToTheLineEnd", {{'i', "disp\n<MNumber, as long as a line may be:\n<i1\n"}},
     "1234567890123456789012345678901234", true},
    {"MultiTapWithCommits", {{'i', kWorked}, {'S', "ALPHABET"}}, "222~33~4443C~55~~C.C", true},
    {"MultiTapOtherKeyCommits", {{'i', "disp\n<MName:\n<i1\n"}, {'S', "ALPHABET"}}, "2233#*0~C", true},
    {"Password", {{'p', "disp\n<MPIN:\n<i1\n"}}, "1234C5", true},
    {"PasswordMultiTap", {{'p', "disp\n<MSecret:\n<i1\n"}, {'S', "ALPHABET"}}, "22~3C~", true},
    {"FullScreenInput", {{'I', kWorked}}, "123C4", true},
    {"FullScreenPassword", {{'P', "disp\n<MPIN:\n<i1\n"}}, "12C", true},
    {"InputOnTheFirstLine", {{'i', "disp\n<MA\n<MB\n<MC\n<i2\n"}}, "5566C", true},
    {"ManyLinesAndABand",
     {{'i', "notify\n<Sone\n<Stwo\n<Sthree\ndisp\n<L1\n<M2\n<S3\n<M4\n<i4\n"}},
     "78C9", false},
    {"UnderTheVolumeBox", {{'i', "disp\n<Minput\n<i1\n"}, {'B', std::string("\x03\x03", 2)}}, "1234C", true},
    {"VolumeBoxHiddenBetween", {{'i', kWorked}, {'B', std::string("\x03\x03", 2)}, {'B', "\x03\xff"}}, "12", true},
    {"MuteIconShown", {{'i', kWorked}, {'B', std::string("\x02\x01", 2)}}, "34", true},
    {"Fcn", {{'i', kWorked}}, "^4^6^1^#^0", true},
    {"MenuMoves", {{'M', "<ZMenu\n<R1 Call\n2 Book\n3 Settings\n4 Messages"}}, "ddduuuddddd", false},
    {"TextScrolling", {{'T', "disp\n<MLine one\n<Mtwo\n<Mthree\n"}}, "dduu12", false},
    {"WallpaperUnderTheInput", {{'W', ""}, {'i', kWorked}}, "42C", true},
    // Drawing between keys that a full redraw would undo or redo.
    {"WallpaperBetweenKeys", {{'i', kWorked}}, "12!3", true, {{'W', ""}}},
    {"VolumeBoxShownAndHiddenBetweenKeys",
     {{'i', kWorked}},
     "1!!2",
     true,
     {{'B', std::string("\x03\x02", 2)}, {'B', "\x03\xff"}}},
    {"VolumeBoxHiddenAfterAKey",
     {{'i', kWorked}, {'B', std::string("\x03\x02", 2)}},
     "1!2",
     true,
     {{'B', "\x03\xff"}}},
    {"IconsBetweenKeys",
     {{'I', kWorked}},
     "1!2!3",
     true,
     {{'B', std::string("\x02\x01", 2)}, {'B', std::string("\x04\x01", 2)}}},
    {"PanelOffAndOnBetweenKeys", {{'i', kWorked}}, "1!2!3", true, {{'o', "off"}, {'o', "on"}}},
    {"InputSetBetweenKeys", {{'i', kWorked}}, "1!2", true, {{'m', "555"}}},
    {"AnotherScreenBetweenKeys", {{'i', kWorked}}, "12!34", true, {{'i', "disp\n<MOther\n<i1\n"}}},
    {"ATextBetweenKeys", {{'i', kWorked}}, "1!2", false, {{'T', "disp\n<MHello\n"}}},
};

class KeyRedrawTest : public KeypadTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  void prepare_root(sim::DeviceRoot &r) override { uitest::write_pattern_pictures(r); }

  void show(const KeyCase &c) {
    for (const auto &[letter, payload] : c.screen) command(letter, payload);
  }

  void step(char key, const KeyCase &c) {
    if (key == '!') {
      ASSERT_LT(next_between, c.between.size());
      const auto &[letter, payload] = c.between[next_between++];
      command(letter, payload);
    } else if (key == '^')
      scan(0x73);
    else if (key == '~')
      app_advance(1000);
    else if (key == '.')
      scan(0x92);
    else if (key == 'd' || key == 'u')
      scroll(key);
    else
      press(key);
  }

  void scroll(char key) {
    uisvr_dispatch_key(ctx, key);
    uisvr_dispatch_key(ctx, key == 'd' ? 'D' : 'U');
  }

  size_t next_between = 0;

  std::vector<uint8_t> panel() const { return root->panel().frame(); }

  // A full redraw of the state as it is, and the frame it sends.
  std::vector<uint8_t> full_redraw(uint32_t *reached) {
    uint32_t before = fb_reached();
    oled_refresh(ctx);
    *reached = fb_reached() - before;
    return panel();
  }
};

std::string first_difference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  size_t count = 0, first = a.size();
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) {
      if (first == a.size()) first = k;
      ++count;
    }
  if (count == 0) return "";
  size_t pixel = first / 3;
  return std::to_string(count) + " bytes differ, the first at screen row " + std::to_string(pixel / 160) +
         " column " + std::to_string(pixel % 160);
}

// Every key is followed by a full redraw, whose frame must be the key's (a
// command between keys is not: what it drew stays for the next key). Then,
// where no such command came, the keys again on a new connection with no
// redraw between them, each frame against the full redraw of the first run:
// what one key left drawn, and what it left behind, is what the next builds
// on.
TEST_P(KeyRedrawTest, EveryFrameIsTheFullRedraws) {
  const KeyCase &c = GetParam();
  show(c);
  std::vector<std::vector<uint8_t>> want;
  uint32_t full_reach = 0;
  const std::string keys = c.keys;
  for (size_t k = 0; k < keys.size(); ++k) {
    step(keys[k], c);
    std::vector<uint8_t> after_key = panel();
    if (keys[k] == '!') {
      // A command that draws without a full redraw: the next key must
      // build on what it drew.
      want.push_back(after_key);
      continue;
    }
    uint32_t reached = 0;
    want.push_back(full_redraw(&reached));
    if (conn->mode != MODE_MENU) full_reach = reached;
    EXPECT_EQ(first_difference(after_key, want.back()), "") << "after key " << k << " '" << keys[k] << "'";
  }
  app_advance(3000);  // the Fcn key's and any letter's time runs out
  // A command between keys leaves the terminal changed (a wallpaper, an
  // icon): the keys again would not start from the same screen.
  if (!c.between.empty()) return;

  client->close();
  step_until([&] { return ctx->fg_conn == nullptr; });
  client = connect();
  conn = ctx->fg_conn;
  show(c);
  next_between = 0;
  bool drawn_alone = false;
  for (size_t k = 0; k < keys.size(); ++k) {
    uint32_t before = fb_reached();
    step(keys[k], c);
    if (keys[k] != '^' && keys[k] != '!' && fb_reached() - before < full_reach) drawn_alone = true;
    EXPECT_EQ(first_difference(panel(), want[k]), "") << "after key " << k << " '" << keys[k] << "', no redraw between";
  }
  if (c.alone) {
    EXPECT_TRUE(drawn_alone) << "no key was drawn by less than a full redraw";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, KeyRedrawTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
