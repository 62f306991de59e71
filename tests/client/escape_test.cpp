// Escapes: decoding command-line payloads, showing received bytes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "client/escape.h"

namespace {

using namespace std::string_literals;

// Runs tables of cases through two opposite functions: uiclient_unescape, which turns backslash
// escapes into bytes and returns 0, or -1 with a message, and uiclient_escape, which turns bytes
// into printable text. A parameterised test takes each row, whose name ends the test's name and
// labels it in failure output. The last test joins the two functions, sending all 256 byte values
// out through one and back through the other.
struct DecodeCase {
  const char *name;
  std::string in;
  std::string out;
};
void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

class ClientUnescapeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ClientUnescapeTest, Decodes) {
  std::string out, error;
  ASSERT_EQ(uiclient_unescape(GetParam().in, &out, &error), 0) << error;
  EXPECT_EQ(out, GetParam().out);
}

// Inputs with escapes are raw strings, so the backslashes reach the decoder and not the compiler.
// In \x414 only 41 belongs to the escape, giving A, and the 4 stays as text. The expected bytes
// for \01 are split into two literals because the compiler would read \01 as one octal byte.
INSTANTIATE_TEST_SUITE_P(
    Escapes, ClientUnescapeTest,
    ::testing::Values(DecodeCase{"Screen", R"(disp\n<MHello\n)", "disp\n<MHello\n"},
                      DecodeCase{"Tab", R"(a\tb)", "a\tb"},
                      DecodeCase{"Backslash", R"(\\n)", R"(\n)"},
                      DecodeCase{"Quote", R"(say \"hi\")", R"(say "hi")"},
                      DecodeCase{"HexEitherCase", R"(\x41\x4a\xC1\xff)", "AJ\xc1\xff"},
                      DecodeCase{"HexTakesTwoDigits", R"(\x414)", "A4"},
                      DecodeCase{"ZeroIsOneByte", R"(\01)", "\0" "1"s},
                      DecodeCase{"IconBytes", R"(\x03\x00)", "\x03\x00"s},
                      DecodeCase{"Plain", "no escapes, 'quotes' \"too\"", "no escapes, 'quotes' \"too\""},
                      DecodeCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadCase {
  const char *name;
  std::string in;
  std::string error;  // what the message says
};
void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class ClientBadEscapeTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ClientBadEscapeTest, IsRefusedWithWhereItIs) {
  std::string out, error;
  EXPECT_EQ(uiclient_unescape(GetParam().in, &out, &error), -1);
  EXPECT_EQ(error, GetParam().error);
}

// Offsets count from zero and point at the backslash, not at the wrong character: in a\xg1 the g
// is at 2 but the message says 1.
INSTANTIATE_TEST_SUITE_P(
    Escapes, ClientBadEscapeTest,
    ::testing::Values(BadCase{"Unknown", R"(ab\q)", R"(unknown escape \q at offset 2)"},
                      BadCase{"UnknownUnprintable", "\\\x01", R"(unknown escape \\x01 at offset 0)"},
                      BadCase{"OctalIsNotTaken", R"(\101)", R"(unknown escape \1 at offset 0)"},
                      BadCase{"LoneBackslash", R"(\)", "backslash at the end at offset 0"},
                      BadCase{"TrailingBackslash", R"(disp\)", "backslash at the end at offset 4"},
                      BadCase{"HexOneDigitAtTheEnd", R"(\x4)", R"(\x needs two hexadecimal digits at offset 0)"},
                      BadCase{"HexNotADigit", R"(a\xg1)", R"(\x needs two hexadecimal digits at offset 1)"},
                      BadCase{"HexNothing", R"(\x)", R"(\x needs two hexadecimal digits at offset 0)"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ShowCase {
  const char *name;
  std::string bytes;
  std::string shown;
};
void PrintTo(const ShowCase &c, std::ostream *os) { *os << c.name; }

class ClientEscapeTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ClientEscapeTest, ShowsBytesOnOneLine) { EXPECT_EQ(uiclient_escape(GetParam().bytes), GetParam().shown); }

// The backslash is doubled, or a shown \n could mean either a newline or those two characters.
INSTANTIATE_TEST_SUITE_P(Bytes, ClientEscapeTest,
                         ::testing::Values(ShowCase{"Key", "5", "5"},
                                           ShowCase{"ClearRelease", "\xc1", R"(\xc1)"},
                                           ShowCase{"Space", "a b", "a b"},
                                           ShowCase{"Newline", "a\nb", R"(a\nb)"},
                                           ShowCase{"Backslash", R"(\)", R"(\\)"},
                                           ShowCase{"Zero", "\0"s, R"(\x00)"},
                                           ShowCase{"Delete", "\x7f", R"(\x7f)"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Every byte value comes back through escape and unescape, and the shown
// form holds printable ASCII only.
TEST(ClientEscapeRoundTripTest, EveryByteComesBack) {
  std::string all;
  // The counter is an int because an 8-bit one would wrap before 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string shown = uiclient_escape(all);
  // Where char is signed, bytes from 0x80 up are negative and fail the lower bound; where it is
  // unsigned, they fail the upper one.
  for (char c : shown) ASSERT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(c);
  std::string back;
  ASSERT_EQ(uiclient_unescape(shown, &back, nullptr), 0);
  EXPECT_EQ(back, all);
}

}  // namespace
