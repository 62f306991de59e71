// The menu cursor, the text view and the text screen.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "keypad/dispatch.h"
#include "keypad/lcdctl.h"
#include "keypad/textscreen.h"
#include "tests/keypad/keypad_fixture.h"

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
  EXPECT_EQ(menu_line_no, 1);
  EXPECT_EQ(packets(), "C00011K0001dC00012K0001dK0001dC00011");
}

TEST_F(ScrollTest, UpFromTheFirstLineWrapsToTheLast) {
  command('M', "Title\nOne\nTwo\nThree");
  uisvr_dispatch_key(ctx, 'u');
  uisvr_dispatch_key(ctx, 'U');
  EXPECT_EQ(menu_line_no, 3);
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

}  // namespace
