// The menu cursor, the text view and the text screen.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "keypad/dispatch.h"
#include "keypad/lcdctl.h"
#include "keypad/textscreen.h"
#include "tests/support/keypad_fixture.h"

namespace {

using uitest::KeypadTest;

TEST(LineCountTest, LineBreaksAndRunsOfTwentySevenCount) {
  struct Case {
    std::string text;
    int lines;
  };
  const Case cases[] = {{std::string(26, 'a') + "\n", 1}, {std::string(27, 'a') + "\n", 2},
                        {std::string(53, 'a') + "\n", 2}, {std::string(54, 'a') + "\n", 3},
                        {"Title\nOne\nTwo", 2},           {"Title\nOne\nTwo\n", 3},
                        {"", 0},                          {std::string(26, 'a'), 0}};
  for (const Case &c : cases) EXPECT_EQ(line_count(c.text.c_str()), c.lines) << c.text;
}

TEST(TextScreenTest, WritesRowsFromAPositionAndNothingPastTheEnd) {
  char screen[SCREEN_SIZE];
  SCR_clean(screen);
  ::testing::internal::CaptureStdout();
  SCR_writebuf("ab", 2, screen);
  SCR_writebuf("ab", -1, screen);
  EXPECT_EQ(std::string(screen, SCREEN_SIZE), std::string(SCREEN_SIZE, ' '));
  SCR_writebuf("One\nTwo", 0, screen);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(screen, 26), "One" + std::string(23, ' '));
  EXPECT_EQ(std::string(screen + 26, 3), "Two");
  EXPECT_NE(out.find("text One\nTwo, pos 0 \n"), std::string::npos) << out;
}

class ScrollTest : public KeypadTest {
 protected:
  // 'S' in the menu: the chosen line.
  std::string choice() {
    size_t before = packets().size();
    press('S');
    return packets().substr(before);
  }
};

TEST_F(ScrollTest, TheMenuStepsWrapAround) {
  command('M', "Title\nOne\nTwo\nThree");
  EXPECT_EQ(conn->menu_lines, 3);
  EXPECT_EQ(conn->cursor_pos, 26);
  EXPECT_EQ(choice(), "C00011");
  uisvr_dispatch_key(ctx, 'd');
  uisvr_dispatch_key(ctx, 'D');
  EXPECT_EQ(choice(), "C00012");
  for (int k = 0; k < 2; ++k) uisvr_dispatch_key(ctx, 'd');
  uisvr_dispatch_key(ctx, 'D');
  EXPECT_EQ(choice(), "C00011");
  EXPECT_EQ(get_menu_line_no(), 1);
  EXPECT_EQ(packets(), "C00011K0001dC00012K0001dK0001dC00011");
}

TEST_F(ScrollTest, UpFromTheFirstLineWrapsToTheLast) {
  command('M', "Title\nOne\nTwo\nThree");
  uisvr_dispatch_key(ctx, 'u');
  uisvr_dispatch_key(ctx, 'U');
  EXPECT_EQ(get_menu_line_no(), 3);
  EXPECT_EQ(choice(), "C00013");
}

const char *kNine = "Menu\nOne\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight\nNine";

TEST_F(ScrollTest, TheViewFollowsTheCursorPastTheSixthRow) {
  command('M', kNine);  // cursor on line 1
  std::vector<int> tops;
  ::testing::internal::CaptureStdout();
  for (int step = 0; step < 12; ++step) {
    line_down(conn);
    tops.push_back(conn->scroll_pos);
  }
  ::testing::internal::GetCapturedStdout();
  auto line_start = [](int k) {
    std::string t = kNine;
    size_t p = 0;
    for (int i = 0; i < k; ++i) p = t.find('\n', p) + 1;
    return static_cast<int>(p);
  };
  // Five steps move only the cursor; then the view's top moves a line per
  // step until the last item is in the bottom row (top at line 3).
  EXPECT_EQ(tops, (std::vector<int>{0, 0, 0, 0, 0, line_start(1), line_start(2), line_start(3), line_start(3),
                                    line_start(3), line_start(3), line_start(3)}));
  EXPECT_EQ(conn->cursor_pos, 9 * 26);
  EXPECT_EQ(conn->cursor_off, line_start(9));

  std::vector<int> back;
  ::testing::internal::CaptureStdout();
  for (int step = 0; step < 5; ++step) {
    line_up(conn);
    back.push_back(conn->scroll_pos);
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(back, (std::vector<int>{line_start(2), line_start(1), 0, 0, 0}));
  EXPECT_EQ(conn->cursor_pos, 4 * 26);
}

TEST_F(ScrollTest, TheScrollCommandStepsAndStopsWhenNothingMoves) {
  command('M', kNine);
  ::testing::internal::CaptureStdout();
  command('t', "a");
  command('t', "ffffffff");  // negative: no step, still a redraw
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(conn->cursor_pos, 9 * 26);
}

TEST_F(ScrollTest, AOneLineTextKeepsTheCursorOnLineZero) {
  command('M', "Only one line");
  EXPECT_EQ(conn->cursor_pos, 0);
  line_down(conn);
  EXPECT_EQ(conn->cursor_pos, 0);
}

TEST_F(ScrollTest, TheCursorRowIsLogged) {
  command('M', kNine);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  set_cursor(ctx, 0);
  std::string err0 = ::testing::internal::GetCapturedStderr();
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(err0, "");
  EXPECT_NE(out.find("row 6: line "), std::string::npos);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  set_cursor(ctx, 182);
  std::string err = ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_search(err, std::regex("\\[4\\] lcdctl:set_cursor:[0-9]+: y=6 "))) << err;
  EXPECT_EQ(memcmp(ctx->screen, conn->screen, SCREEN_SIZE), 0);
}

// Runs of steps ('t', the menu wrap-around) against single steps: the same
// positions, the same text screen and the same trace, a line for each step
// that moves the view.
struct Positions {
  int cursor_off, cursor_pos, scroll_pos;
  std::string screen;
  bool operator==(const Positions &) const = default;
};

void PrintTo(const Positions &p, std::ostream *os) {
  *os << "off " << p.cursor_off << " pos " << p.cursor_pos << " top " << p.scroll_pos << " [" << p.screen << "]";
}

Positions positions(const uiconn_rec &c) {
  return {c.cursor_off, c.cursor_pos, c.scroll_pos, std::string(c.screen, SCREEN_SIZE)};
}

// A connection record on `text` with a screen of '#', so that a row the
// layout leaves alone shows.
uiconn_rec on_text(const std::string &text) {
  uiconn_rec c{};
  c.text = const_cast<char *>(text.c_str());
  memset(c.screen, '#', SCREEN_SIZE);
  return c;
}

// The positions of the trace lines in `out`, in order, each checked to
// carry `text` whole; a text of 9999 bytes makes thousands of such lines, so
// they are not copied.
std::vector<int> traced_positions(const std::string &out, const std::string &text) {
  const std::string head = "text " + text + ", pos ";
  std::vector<int> positions;
  for (size_t p = out.find("text "); p != std::string::npos; p = out.find("text ", p)) {
    if (out.compare(p, head.size(), head) != 0) {
      ADD_FAILURE() << "a trace line of another text at " << p;
      return positions;
    }
    p += head.size();
    const size_t end = out.find(" \n", p);
    positions.push_back(std::stoi(out.substr(p, end - p)));
    p = end;
  }
  return positions;
}

// The starts of the lines `first` to `last` of `text` (line 0 starts at 0),
// in that order, whichever way it runs.
std::vector<int> line_starts(const std::string &text, int first, int last) {
  std::vector<int> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(static_cast<int>(i + 1));
  std::vector<int> out;
  for (int k = first;; k += first <= last ? 1 : -1) {
    out.push_back(starts.at(static_cast<size_t>(k)));
    if (k == last) return out;
  }
}

std::vector<int> every(int from, int to, int step) {
  std::vector<int> out;
  for (int v = from; v <= to; v += step) out.push_back(v);
  return out;
}

std::vector<std::string> trace_lines(const std::string &out) {
  std::vector<std::string> lines;
  for (size_t p = out.find("text "); p != std::string::npos; p = out.find("text ", p + 1)) {
    size_t end = out.find(" \n", out.find(", pos ", p));
    lines.push_back(out.substr(p, end + 2 - p));
    p = end;
  }
  return lines;
}

// Lines of 0 to 60 characters, some of exactly 26 and 27, blank ones, and
// runs longer than a display row.
std::string mixed_text() {
  std::string t = "Title";
  const int lengths[] = {3, 26, 27, 0, 60, 1, 52, 53, 0, 0, 12, 26, 5, 40, 1, 0, 9, 27, 2, 7, 30, 4, 0, 11};
  char c = 'a';
  for (int n : lengths) {
    t += '\n';
    for (int k = 0; k < n; ++k) t += static_cast<char>(c + k % 26);
    c = c == 'z' ? 'a' : static_cast<char>(c + 1);
  }
  return t;
}

const std::string kRunTexts[] = {kNine, std::string(kNine) + "\n", mixed_text(), "One line only",
                                 std::string(200, 'x'), "\n\n\n\n\n\n\n\n\n\n\n\n", mixed_text() + "\n\n"};

// Single steps until one changes nothing: where every longer run ends.
int steps_to_rest(uiconn_rec c, bool down) {
  ::testing::internal::CaptureStdout();
  int steps = 0;
  for (Positions before = positions(c);; ++steps) {
    down ? line_down(&c) : line_up(&c);
    Positions now = positions(c);
    if (now == before) break;
    before = now;
  }
  ::testing::internal::GetCapturedStdout();
  return steps;
}

// n single steps from `start` and one run of n: positions, screen, trace.
void expect_run_matches_steps(const uiconn_rec &start, int n, bool down, const std::string &what) {
  uiconn_rec single = start, run = start;
  ::testing::internal::CaptureStdout();
  for (int k = 0; k < n; ++k) down ? line_down(&single) : line_up(&single);
  std::vector<std::string> single_trace = trace_lines(::testing::internal::GetCapturedStdout());
  ::testing::internal::CaptureStdout();
  down ? lines_down(&run, n) : lines_up(&run, n);
  std::vector<std::string> run_trace = trace_lines(::testing::internal::GetCapturedStdout());
  EXPECT_EQ(positions(run), positions(single)) << what << (down ? " down " : " up ") << n;
  EXPECT_EQ(run_trace, single_trace) << what << (down ? " down " : " up ") << n;
}

TEST(ScrollRunTest, ARunOfNStepsEndsWhereNSingleStepsEnd) {
  for (const std::string &text : kRunTexts) {
    uiconn_rec top = on_text(text);
    int rest = steps_to_rest(top, true);
    for (int n = 0; n <= rest + 2; ++n) expect_run_matches_steps(top, n, true, text);

    // Back up from the bottom, and down again from part-way.
    uiconn_rec bottom = top;
    ::testing::internal::CaptureStdout();
    for (int k = 0; k < rest; ++k) line_down(&bottom);
    ::testing::internal::GetCapturedStdout();
    int back = steps_to_rest(bottom, false);
    for (int n = 0; n <= back + 2; ++n) expect_run_matches_steps(bottom, n, false, text);
    uiconn_rec middle = bottom;
    ::testing::internal::CaptureStdout();
    for (int k = 0; k < back / 2; ++k) line_up(&middle);
    ::testing::internal::GetCapturedStdout();
    for (int n = 0; n <= rest + 2; ++n) expect_run_matches_steps(middle, n, true, text);
  }
}

// The largest n a client can send takes no more steps than the text has
// characters, and lands where single steps come to rest; the trace has a
// line for each move of the view, one display row down from the last.
TEST(ScrollRunTest, AHugeRunCostsWhatTheTextHoldsNotN) {
  const struct {
    std::string text;
    std::vector<int> moves;  // the view's tops, from the rows of the text
  } cases[] = {
      // Rows of one line break each, after "disp\n": the last top leaves
      // seven blank rows and one more line below them.
      {"disp" + std::string(9995, '\n'), every(5, 9991, 1)},
      // Rows of 26: the view moves on while text remains after the seven
      // rows from its top (9802 + 7 * 26 < 9999), so its last top is 9828.
      {std::string(9999, 'x'), every(26, 9828, 26)},
      {mixed_text(), {}},  // against single steps, below
  };
  for (const auto &c : cases) {
    const std::string &text = c.text;
    uiconn_rec start = on_text(text);
    uiconn_rec run = start;
    ::testing::internal::CaptureStdout();
    int steps = lines_down(&run, 0x7fffffff);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_LE(steps, static_cast<int>(text.size()));
    const std::vector<int> moves = traced_positions(out, text);
    if (!c.moves.empty()) {
      EXPECT_EQ(moves, c.moves) << text.substr(0, 8);
    }
    EXPECT_LE(out.size(), moves.size() * (text.size() + 24)) << "a line of the text and its position for each move";
    if (text.size() < 1000) {
      EXPECT_EQ(steps, steps_to_rest(start, true));
      expect_run_matches_steps(start, steps, true, text);
    }
    EXPECT_EQ(lines_down(&run, 0x7fffffff), 0);  // at rest: nothing left to do
    EXPECT_EQ(lines_up(&run, -1), 0);
  }
}

// Through the server: the 't' of the largest count after a text of 9999
// bytes, and the wrap-around of a 9999-byte menu, each print a trace line for
// each move of the view and the screen once; the text's size bounds both.
class LongTextTest : public ScrollTest {
 protected:
  // Standard output while `act` runs.
  template <class F>
  std::string output_of(F act) {
    ::testing::internal::CaptureStdout();
    act();
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(LongTextTest, ScrollingToTheEndOfTheLongestTextTracesEachMove) {
  const std::string text = "disp" + std::string(9995, '\n');
  command('T', text);
  std::string out = output_of([&] { command('t', "7fffffff"); });
  EXPECT_EQ(conn->cursor_pos, 9995 * 26);
  EXPECT_EQ(conn->cursor_off, 9999);
  EXPECT_EQ(conn->scroll_pos, 9999 - 8);  // seven blank rows and one more line below them
  EXPECT_EQ(std::string(conn->screen, SCREEN_SIZE), std::string(SCREEN_SIZE, ' '));
  EXPECT_EQ(traced_positions(out, text), every(5, 9991, 1));
  EXPECT_LE(out.size(), 9987 * (text.size() + 24) + 7 * 40 + 64) << "the seven rows and a trace line a move";
  EXPECT_NE(out.find("row 6: line "), std::string::npos);
}

TEST_F(LongTextTest, TheWrapAroundOfTheLongestMenuTracesEachMove) {
  std::string menu = "Menu";
  for (int k = 1; menu.size() < 9990; ++k) menu += "\nitem " + std::to_string(k);
  menu.resize(9999, 'x');
  command('M', menu);
  const int lines = line_count(menu.c_str());
  ASSERT_EQ(conn->menu_lines, lines);

  // Up from line 1: to the last line in one run of steps down.
  std::string out = output_of([&] { uisvr_dispatch_key(ctx, 'u'); });
  uisvr_dispatch_key(ctx, 'U');
  EXPECT_EQ(get_menu_line_no(), lines);
  EXPECT_EQ(conn->cursor_pos, lines * 26);
  // One item a row: the top moves a line at a time until the last item is
  // in the bottom row.
  EXPECT_EQ(traced_positions(out, menu), line_starts(menu, 1, lines - 6));
  EXPECT_LE(out.size(), (lines - 6) * (menu.size() + 24) + 7 * 40 + 64);

  // Down from the last line: back to line 1 in one run of steps up.
  out = output_of([&] { uisvr_dispatch_key(ctx, 'd'); });
  uisvr_dispatch_key(ctx, 'D');
  EXPECT_EQ(get_menu_line_no(), 1);
  EXPECT_EQ(conn->cursor_pos, 26);
  EXPECT_EQ(conn->scroll_pos, 0);
  EXPECT_EQ(traced_positions(out, menu), line_starts(menu, lines - 7, 0));
  EXPECT_EQ(choice(), "C00011");
}

}  // namespace
