// The screen markup: what the line lists hold after a text is parsed, and the
// font each display line gets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "display/markup.h"
#include "display/text_lines.h"
#include "tests/support/display_fixture.h"

namespace {

using uitest::DisplayTest;

// The lines of a list as it is drawn: up to its first empty entry.
std::vector<std::string> drawn(const text_line *lines) {
  std::vector<std::string> out;
  // The bound matters when the list is full, as there is then no empty entry to stop at.
  for (int k = 0; k < LINE_LIST && lines[k].length > 0; ++k) {
    // Every test that reads a list through this function also checks that the stored length agrees
    // with the text.
    EXPECT_EQ(lines[k].length, static_cast<int>(std::string(lines[k].text).size())) << lines[k].text;
    out.emplace_back(lines[k].text);
  }
  return out;
}

struct MarkupCase {
  const char *name;
  std::string text;
  // What the user has typed so far; null when there is none.
  const char *input;
  // The lines expected in each list up to its first empty entry; what is stored behind that is not
  // compared.
  std::vector<std::string> disp;
  std::vector<std::string> notify;
};

void PrintTo(const MarkupCase &c, std::ostream *os) { *os << c.name; }

class MarkupTest : public uitest::DisplayTest, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(MarkupTest, FillsTheLists) {
  const MarkupCase &c = GetParam();
  // Both lists belong to the display module and are filled by this one call; the getters below
  // only read them.
  show_string(c.text.c_str(), c.input, 0);
  EXPECT_EQ(drawn(get_line_disp()), c.disp);
  EXPECT_EQ(drawn(get_line_notify()), c.notify);
}

// 63 characters are the most a line holds, and 70 are enough to be cut.
const std::string k63(63, 'x');
const std::string k70(70, 'y');

// Lines count from 0, so i1 after one line adds a second, and after two lines it joins the second:
// "PIN: " becomes "PIN: 12". In the full-line case 60 characters leave room for 3, so "12345" is
// cut to "123". Two characters are always taken as the prefix: "Hello" becomes "llo", and "X"
// loses its newline too, which makes the next line's prefix part of the text. The cases at the
// very end stop inside a prefix, a keyword or a directive, where the parser must not run past the
// text.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkupTest,
    ::testing::Values(
        MarkupCase{"WorkedExample", "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n", "2001",
                   {"Enter number:", "2001"}, {"OK      Back"}},
        MarkupCase{"ResetScreen", "disp\n<MReset Failed\n\nnotify\n<M \n", nullptr, {"Reset Failed"}, {" "}},
        MarkupCase{"IndexZeroShowsNoInput", "disp\n<MA\n<i0\n", "12", {"A"}, {}},
        MarkupCase{"IndexOneAfterOneLineIsALineOfItsOwn", "disp\n<MA\n<i1\n", "12", {"A", "12"}, {}},
        MarkupCase{"IndexTwoAfterOneLineIsNotShown", "disp\n<MA\n<i2\n", "12", {"A"}, {}},
        MarkupCase{"InputJoinsTheNamedLine", "<i1\ndisp\n<MA\n<MPIN: \n", "12", {"A", "PIN: 12"}, {}},
        MarkupCase{"NoDisplayLinesNoInput", "notify\n<Sn\n<i1\n", "12", {}, {"n"}},
        MarkupCase{"AnEmptyLineEndsTheList", "disp\n<MA\n<M\n<MB\n", nullptr, {"A"}, {}},
        MarkupCase{"DisplayIsTheKeywordAndAnEmptyLine", "display\n<MA\n", nullptr, {}, {}},
        MarkupCase{"NoKeywordNoScreen", "hello\ndisp\n<MA\n", nullptr, {}, {}},
        MarkupCase{"ALineWithoutPrefixLosesTwoCharacters", "disp\nHello\n", nullptr, {"llo"}, {}},
        MarkupCase{"ASectionAgainStartsOver", "disp\n<MA\n<MB\ndisp\n<MC\n", nullptr, {"C"}, {}},
        // Limits: nothing is written past the lists, the lines or the text.
        MarkupCase{"AnEighthLineIsIgnored", "disp\n<S1\n<S2\n<S3\n<S4\n<S5\n<S6\n<S7\n<S8\n", nullptr,
                   {"1", "2", "3", "4", "5", "6", "7"}, {}},
        MarkupCase{"ALongLineIsCutAt63", "disp\n<S" + k70 + "\n", nullptr, {std::string(63, 'y')}, {}},
        MarkupCase{"TheInputIsCutWhereTheLineIsFull", "disp\n<MA\n<S" + k63.substr(0, 60) + "\n<i1\n", "12345",
                   {"A", k63.substr(0, 60) + "123"}, {}},
        MarkupCase{"ADigitPastSixIsIgnored", "disp\n<MA\n<i7\n", "12", {"A"}, {}},
        MarkupCase{"ANonDigitIsIgnored", "disp\n<MA\n<ix\n", "12", {"A"}, {}},
        MarkupCase{"ALineBeforeAnySectionIsIgnored", "<i1\n<MLost\ndisp\n<MA\n", "", {"A"}, {}},
        MarkupCase{"ALastLineWithoutItsNewline", "disp\n<MAB", nullptr, {"AB"}, {}},
        MarkupCase{"APrefixAtTheVeryEnd", "disp\n<MA\n<", nullptr, {"A"}, {}},
        MarkupCase{"AKeywordAtTheVeryEnd", "disp\n<MA\nnotify", nullptr, {"A"}, {}},
        MarkupCase{"ADirectiveAtTheVeryEnd", "disp\n<MA\n<i", "12", {"A"}, {}},
        MarkupCase{"AShortLineSwallowsItsNewline", "disp\nX\n<MA\n", nullptr, {"<MA"}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The drawn lists end at the first empty entry; the input of an index
// beyond it is stored but not drawn.
TEST_F(DisplayTest, AnInputBehindTheEndOfTheListIsStoredButNotDrawn) {
  // Entry 1 is never filled, so drawing stops there although entry 2 holds the input.
  show_string("disp\n<MA\n<i2\n", "12", 0);
  EXPECT_STREQ(get_line_disp()[2].text, "12");
  EXPECT_EQ(get_line_disp()[1].length, 0);
}

struct FontCase {
  int length;
  const font_info *font;
};

TEST_F(DisplayTest, TheFontFollowsTheLengthOfTheLine) {
  // The lengths lie on both sides of each limit: 12 and 13, then 19 and 20. The shortest line and
  // the longest that fits close the range.
  const FontCase cases[] = {{1, large_font},   {12, large_font}, {13, middle_font},
                            {19, middle_font}, {20, small_font}, {63, small_font}};
  for (const FontCase &c : cases) {
    std::string text = "disp\n<L" + std::string(c.length, 'a') + "\n";  // the prefix names no font
    show_string(text.c_str(), nullptr, 0);
    // An ASSERT, because the font of a line with another length would say nothing about this case.
    ASSERT_EQ(get_line_disp()[0].length, c.length);
    EXPECT_EQ(get_line_disp()[0].font, c.font) << c.length;
  }
}

// One line gives 15 and a second adds 13. The calls build on each other: the last one has no
// notify section and must leave the 28 of the call before.
TEST_F(DisplayTest, TheBandHeightFollowsItsLines) {
  show_string("notify\n<Sa\n", nullptr, 0);
  EXPECT_EQ(get_notify_height(), 15);
  show_string("notify\n<Sa\n<Sb\n", nullptr, 0);
  EXPECT_EQ(get_notify_height(), 28);
  show_string("disp\n<MA\n", nullptr, 0);  // no band: the height stays
  EXPECT_EQ(get_notify_height(), 28);
}

struct MenuCase {
  const char *name;
  const char *text;
  const char *input;
  std::vector<std::string> lines;
  // One entry for each expected line, as is attr. The test collects as many values as there are
  // lines, so a vector of another length makes the case fail.
  std::vector<int> align_left;
  std::vector<int> attr;
};

void PrintTo(const MenuCase &c, std::ostream *os) { *os << c.name; }

class MenuTest : public uitest::DisplayTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTest, FillsTheMenuLines) {
  const MenuCase &c = GetParam();
  ::testing::internal::CaptureStderr();
  show_menu(c.text, c.input);
  std::string log = ::testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match only at the start, so this checks how the log
  // begins.
  EXPECT_EQ(log.rfind("window:show_menu:", 0), 0u) << log;
  // The expected ending is 10 characters long, its newline included.
  EXPECT_EQ(log.substr(log.size() - 10), ": sync fb\n");
  EXPECT_EQ(drawn(get_menu_line()), c.lines);
  std::vector<int> align, attr;
  // Goes by the number of expected lines, so entries behind the drawn ones are not looked at.
  for (size_t k = 0; k < c.lines.size(); ++k) {
    align.push_back(get_menu_line()[k].align_left);
    attr.push_back(get_menu_line()[k].attr);
    // Menu lines use the small font whatever their length, unlike the lines that show_string
    // fills.
    EXPECT_EQ(get_menu_line()[k].font, small_font);
  }
  EXPECT_EQ(align, c.align_left);
  EXPECT_EQ(attr, c.attr);
}

// Prefixes are read only at the start of a line, so the second Q in "x<Qy" stays as text. Of
// several attributes the later one wins: R alone gives 1, but R followed by F and Q gives 2, while
// the left alignment from Z is kept. The input normally becomes a line of its own after the last
// one; when the text ends with a newline, the drawn list stops before it.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuTest,
    ::testing::Values(MenuCase{"Prefixes", "<ZMenu\n<R1 Call\n2 Book", nullptr, {"Menu", "1 Call", "2 Book"},
                               {1, 0, 0}, {0, 1, 0}},
                      MenuCase{"PrefixesCombineAtTheStartOnly", "<Z<R<F<Qx<Qy", nullptr, {"x<Qy"}, {1}, {2}},
                      MenuCase{"InputIsALastLine", "A\nB", "x", {"A", "B", "x"}, {0, 0, 0}, {0, 0, 0}},
                      MenuCase{"AFinalNewlineHidesTheInput", "A\nB\n", "x", {"A", "B"}, {0, 0}, {0, 0}},
                      MenuCase{"AnEmptyInputAddsNothing", "A", "", {"A"}, {0}, {0}},
                      MenuCase{"ALoneLessThanSign", "A\n<", nullptr, {"A"}, {0}, {0}},
                      MenuCase{"AnEighthLineIsIgnored", "1\n2\n3\n4\n5\n6\n7\n8", nullptr,
                               {"1", "2", "3", "4", "5", "6", "7"}, {0, 0, 0, 0, 0, 0, 0},
                               {0, 0, 0, 0, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
