// Key maps: good lines, bad lines named by their number, and the default
// map giving the keys the README lists.
#include "board/keymap_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Mapping {
  int code;  // input-event key code, from <linux/input-event-codes.h> as numbers
  int press;
};

struct GoodCase {
  const char *name;
  const char *text;
  std::vector<Mapping> want;
};

TEST(KeymapFileTest, GoodMapsGiveTheirPressCodes) {
  const GoodCase cases[] = {
      {"a name and hex", "KEY_2 0x52\n", {{3, 0x52}}},
      {"a number and decimal", "30 82\n", {{30, 82}}},
      {"hex key code, upper-case hex", "0x1c 0X7F", {{28, 0x7f}}},
      {"comments, blanks, tabs, CRLF",
       "# a map\n\n  KEY_ENTER\t0x11   # select\r\nKEY_F1 0x61\r\n   \n",
       {{28, 0x11}, {59, 0x61}}},
      {"the last line without a newline", "KEY_1 0x53\nKEY_0 0x22", {{2, 0x53}, {11, 0x22}}},
      {"a button", "BTN_0 0x11", {{0x100, 0x11}}},
      {"the highest code", "0x2ff 1", {{0x2ff, 1}}},
      {"empty", "", {}},
  };
  for (const GoodCase &c : cases) {
    SCOPED_TRACE(c.name);
    key_map map;
    int line = -1;
    char why[96] = "";
    ASSERT_EQ(keymap_parse(c.text, &map, &line, why, sizeof(why)), 0) << why;
    int mapped = 0;
    for (int code = 0; code < KEYMAP_CODES; ++code) mapped += map.press[code] != 0;
    EXPECT_EQ(mapped, static_cast<int>(c.want.size()));
    for (const Mapping &m : c.want) EXPECT_EQ(map.press[m.code], m.press) << m.code;
  }
}

struct BadCase {
  const char *text;
  int line;
  const char *says;
};

TEST(KeymapFileTest, ABadLineIsNamedWithItsNumberAndWhatIsWrong) {
  const BadCase cases[] = {
      {"KEY_NOPE 0x10", 1, "unknown key \"KEY_NOPE\""},
      {"# map\nKEY_1 0x53\nkey_1 0x53", 3, "unknown key \"key_1\""},
      {"KEY_1", 1, "expected a key and a scan code"},
      {"KEY_1 0x53 0x54", 1, "expected a key and a scan code"},
      {"\n\nKEY_1 0x80", 3, "bad scan code \"0x80\""},  // a release code
      {"KEY_1 0", 1, "bad scan code \"0\""},
      {"KEY_1 0x5g", 1, "bad scan code \"0x5g\""},
      {"KEY_1 -1", 1, "bad scan code \"-1\""},
      {"0x300 0x10", 1, "unknown key \"0x300\""},
      {"99999999999 0x10", 1, "unknown key"},
      {"KEY_1 0x53\nKEY_1 0x52", 2, "key \"KEY_1\" is mapped twice"},
      {"KEY_1 0x53\n2 0x52", 2, "key \"2\" is mapped twice"},  // 2 is KEY_1's number
  };
  for (const BadCase &c : cases) {
    SCOPED_TRACE(c.text);
    key_map map;
    int line = -1;
    char why[96] = "";
    EXPECT_EQ(keymap_parse(c.text, &map, &line, why, sizeof(why)), -1);
    EXPECT_EQ(line, c.line);
    EXPECT_NE(std::string(why).find(c.says), std::string::npos) << why;
  }
  // A NUL byte inside the text (a binary file given as the map).
  key_map map;
  int line = -1;
  char why[96] = "";
  EXPECT_EQ(keymap_parse(std::string_view("KEY_1 0x53\nKEY_2\0 0x52\n", 23), &map, &line, why, sizeof(why)), -1);
  EXPECT_EQ(line, 2);
  EXPECT_STREQ(why, "a NUL byte");
}

// The keys the README promises, with the terminal's press codes (its keypad
// map: '1' 0x53 ... '0' 0x22, '*' 0x23, '#' 0x21, select 0x11, clear 0x12,
// r 0x71, l 0x72, the soft keys 0x61 and 0x62, Fcn 0x73, reset 0x03).
TEST(KeymapFileTest, TheDefaultMapGivesTheDocumentedKeys) {
  key_map map;
  int line = -1;
  char why[96] = "";
  ASSERT_EQ(keymap_parse(DEFAULT_KEYMAP, &map, &line, why, sizeof(why)), 0) << line << ": " << why;
  const std::pair<const char *, int> want[] = {
      {"KEY_1", 0x53}, {"KEY_2", 0x52}, {"KEY_3", 0x51}, {"KEY_4", 0x43}, {"KEY_5", 0x42},
      {"KEY_6", 0x41}, {"KEY_7", 0x33}, {"KEY_8", 0x32}, {"KEY_9", 0x31}, {"KEY_0", 0x22},
      {"KEY_KP5", 0x42}, {"KEY_KPASTERISK", 0x23}, {"KEY_NUMERIC_STAR", 0x23}, {"KEY_NUMERIC_POUND", 0x21},
      {"KEY_KPSLASH", 0x21}, {"KEY_ENTER", 0x11}, {"KEY_BACKSPACE", 0x12}, {"KEY_LEFT", 0x72},
      {"KEY_RIGHT", 0x71}, {"KEY_F1", 0x61}, {"KEY_F2", 0x62}, {"KEY_F", 0x73}, {"KEY_DELETE", 0x03},
  };
  for (const auto &[name, press] : want) {
    int code = key_code_of(name);
    ASSERT_GE(code, 0) << name;
    EXPECT_EQ(map.press[code], press) << name;
  }
}

TEST(KeymapFileTest, KeyNamesHaveTheKernelsNumbers) {
  // A few of <linux/input-event-codes.h>, written out.
  EXPECT_EQ(key_code_of("KEY_ESC"), 1);
  EXPECT_EQ(key_code_of("KEY_ENTER"), 28);
  EXPECT_EQ(key_code_of("KEY_F1"), 59);
  EXPECT_EQ(key_code_of("KEY_KPASTERISK"), 55);
  EXPECT_EQ(key_code_of("KEY_NUMERIC_STAR"), 0x20a);
  EXPECT_EQ(key_code_of("KEY_OK"), 0x160);
  EXPECT_EQ(key_code_of("KEY_MAX"), -1);
  EXPECT_EQ(key_code_of(""), -1);
}

// The names are held without their prefix: a name is found only with its
// own prefix and whole, aliases and the last of the table too.
TEST(KeymapFileTest, KeyNamesMatchWholeWithTheirOwnPrefix) {
  const std::pair<const char *, int> cases[] = {
      {"KEY_0", 11},       {"BTN_0", 0x100},          {"BTN_MISC", 0x100},  {"BTN_A", 0x130},
      {"KEY_HANGUEL", 122}, {"BTN_TRIGGER_HAPPY40", 0x2e7}, {"BTN_ESC", -1}, {"KEY_SOUTH", -1},
      {"ESC", -1},         {"KEY_", -1},              {"BTN_", -1},         {"KEY_ES", -1},
      {"KEY_ESCX", -1},    {"key_esc", -1},           {"KEY_KEY_ESC", -1},  {"XKEY_ESC", -1},
  };
  for (const auto &[name, code] : cases) EXPECT_EQ(key_code_of(name), code) << name;
  EXPECT_EQ(key_code_of(std::string_view("KEY_ESC\0", 8)), -1);
}

}  // namespace
