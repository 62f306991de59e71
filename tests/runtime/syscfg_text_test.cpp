// The KEY="value" reader that getsyscfg and the simulator share.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/syscfg_text.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// The view is taken by value because syscfg_next_line moves it forward past what it has read; the
// caller's view stays whole. The loop ends when the reader finds no further line.
Lines all_lines(std::string_view text) {
  Lines out;
  syscfg_line line;
  while (syscfg_next_line(&text, &line)) out.emplace_back(line.key, line.value);
  return out;
}

struct LinesCase {
  const char *name;
  std::string_view text;
  Lines lines;
};

class SyscfgLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SyscfgLinesTest, ReadsEveryLineWithAKey) { EXPECT_EQ(all_lines(GetParam().text), GetParam().lines); }

// A quoted value stops at its closing quote, so "x"y gives x, and one left open runs to the end of
// the text. A bare value may be empty or hold further equals signs, and the carriage return before
// a newline belongs to neither form.
INSTANTIATE_TEST_SUITE_P(
    Texts, SyscfgLinesTest,
    ::testing::Values(
        LinesCase{"Empty", "", {}},
        LinesCase{"Quoted", "A=\"1\"\nB=\"two words\"\n", {{"A", "1"}, {"B", "two words"}}},
        LinesCase{"Bare", "A=1\nB=\n", {{"A", "1"}, {"B", ""}}},
        LinesCase{"CarriageReturns", "A=\"1\"\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
        LinesCase{"QuoteEndsTheValue", "A=\"x\"y\nB=\"open", {{"A", "x"}, {"B", "open"}}},
        LinesCase{"OnlyTheFirstEqualsSplits", "A=b=c\n", {{"A", "b=c"}}},
        LinesCase{"LinesWithoutEqualsAreSkipped", "junk\n\nA=1", {{"A", "1"}}},
        LinesCase{"AnEmptyKeyIsALine", "=v\n", {{"", "v"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SyscfgFindTest, TheFirstLineOfTheKeyWins) {
  // AB comes first so that a match on part of a key would show: A must not stop at AB's line, and
  // B must not be found inside it.
  constexpr std::string_view text = "AB=\"no\"\nA=\"first\"\nA=\"second\"\n";
  std::string_view value;
  ASSERT_TRUE(syscfg_find(text, "A", &value));
  EXPECT_EQ(value, "first");
  EXPECT_FALSE(syscfg_find(text, "B", &value));
  EXPECT_FALSE(syscfg_find(text, "", &value));
}

TEST(SyscfgTextTest, TheAreaEndsAtItsFirstNul) {
  // The size leaves out the literal's own final NUL, so the nine bytes given hold just the one in
  // the middle, and four come back. A size of 2 ends the text before that NUL is reached.
  constexpr char area[] = "A=1\n\0B=2\n";
  EXPECT_EQ(syscfg_text(area, sizeof(area) - 1), "A=1\n");
  EXPECT_EQ(syscfg_text(area, 2), "A=");
}

}  // namespace
