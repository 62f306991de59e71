// Text entry: DTMF and multi-tap, masking, the clear key, the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keypad/textentry.h"
#include "tests/support/keypad_fixture.h"

namespace {

using uitest::KeypadTest;

TEST(MultitapTest, EachKeyStepsThroughItsGroupAndWraps) {
  struct Cycle {
    char key;
    std::string shown;  // what successive presses show
  };
  const Cycle cycles[] = {{'2', "2abcABC2a"}, {'0', "0+-0"}, {'1', "111"},  {'7', "7pqrsPQRS7"},
                          {'#', "#@%&#"},     {'*', "*.,!?: *"}, {'9', "9wxyzWXYZ9"}};
  for (const Cycle &c : cycles) {
    int last = 0;
    std::string shown;
    for (size_t k = 0; k < c.shown.size(); ++k) {
      last = same_key(c.key, last) ? get_next_char(c.key, last) : c.key;
      shown += static_cast<char>(last);
    }
    EXPECT_EQ(shown, c.shown) << c.key;
  }
  EXPECT_EQ(same_key('3', 'a'), 0);
  EXPECT_EQ(same_key('2', 0), 0);
  EXPECT_EQ(same_key('x', 'x'), 1);
  EXPECT_EQ(get_next_char('2', '~'), 0);  // in no group
}

class EntryTest : public KeypadTest {
 protected:
  void input_screen(char letter, bool multitap) {
    command(letter, "disp\n<MEnter:\n<i1\n");
    if (multitap) command('S', "ALPHABET");
  }
};

TEST_F(EntryTest, PressesOfOneKeyAreCommittedOneSecondAfterTheLast) {
  input_screen('i', true);
  std::vector<std::string> shown;
  for (int k = 0; k < 3; ++k) {
    press('2');
    shown.push_back(input());
    app_advance(900);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "a", "b"}));
  EXPECT_EQ(typed(), "");
  app_advance(100);
  EXPECT_EQ(typed(), "b");
  EXPECT_EQ(conn->pending_char, 0);
}

TEST_F(EntryTest, AnotherKeyCommitsAtOnce) {
  input_screen('i', true);
  type("223");
  EXPECT_EQ(typed(), "a");
  EXPECT_EQ(conn->pending_char, '3');
  EXPECT_EQ(input(), "a3");
}

TEST_F(EntryTest, APasswordShowsThePendingLetterThenAnX) {
  input_screen('p', true);
  type("22");
  EXPECT_EQ(input(), "a");
  app_advance(1000);
  EXPECT_EQ(input(), "X");
  EXPECT_EQ(typed(), "a");
}

TEST_F(EntryTest, ADtmfPasswordMasksAtOnceAndSendsTheDigits) {
  input_screen('P', false);
  type("4711");
  EXPECT_EQ(input(), "XXXX");
  press('#');
  EXPECT_EQ(packets(), "K00014K00017K00011K00011I00044711");
}

TEST_F(EntryTest, DtmfTakesThirtyTwoDigits) {
  input_screen('i', false);
  type(std::string(33, '5'));
  EXPECT_EQ(conn->key_len, 32);
  EXPECT_EQ(input(), std::string(32, '5'));
  // The limit counts the typed text, not what a clear left behind it.
  press('C');
  press('6');
  EXPECT_EQ(typed(), std::string(31, '5') + "6");
}

TEST_F(EntryTest, DtmfBOnlyStopsTheTimer) {
  input_screen('i', false);
  type("1B2");
  EXPECT_EQ(typed(), "12");
  EXPECT_EQ(input(), "12");
}

TEST_F(EntryTest, MultitapBAndTEndTheCharacterAndAreDropped) {
  input_screen('i', true);
  type("22B");
  EXPECT_EQ(typed(), "a");
  EXPECT_EQ(conn->pending_char, 0);
  type("B2");
  EXPECT_EQ(input(), "a2");  // 'B' never became a pending character
  app_advance(1000);
  EXPECT_EQ(typed(), "a2");
}

TEST_F(EntryTest, ClearRemovesTheLastCharacter) {
  input_screen('i', false);
  press('C');  // nothing typed: nothing happens
  EXPECT_EQ(conn->key_len, 0);
  type("123C");
  EXPECT_EQ(input(), "12");
  EXPECT_EQ(typed(), "12");
  // Held for a second, the clear key runs the commit with nothing pending:
  // the typed text stays as it is.
  app_advance(1000);
  EXPECT_EQ(typed(), "12");
  press('#');
  EXPECT_EQ(packets(), "K0001CK00011K00012K00013K0001CI000212");
}

TEST_F(EntryTest, ClearWithALetterPendingRemovesOnlyThatLetter) {
  input_screen('i', true);
  type("2");
  app_advance(1000);  // '2' committed
  type("33");         // 'd' pending
  press('C');
  EXPECT_EQ(input(), "2");
  EXPECT_EQ(typed(), "2");
  EXPECT_EQ(conn->pending_char, 0);
}

TEST_F(EntryTest, ClearAfterAPresetDropsTheCountOnly) {
  command('i', "disp\n<MCall 12345\n<i1\n");
  command('L', "3");  // "45\n" typed, the line empty
  ASSERT_EQ(conn->key_len, 3);
  press('C');
  EXPECT_EQ(conn->key_len, 2);
  EXPECT_EQ(input(), "");
}

TEST_F(EntryTest, AnEmptyLineWithALetterPendingIsNotWrittenInFrontOf) {
  input_screen('p', true);
  type("2");
  command('m', "");  // the line emptied under the pending letter
  type("2");         // the same-key step has no last character to replace
  app_advance(1000); // nor has the masking of the commit
  EXPECT_EQ(input(), "");
  EXPECT_EQ(typed(), "a");
}

TEST_F(EntryTest, TheClearKeysReleaseStopsTheTimer) {
  input_screen('i', true);
  type("2");
  scan(0x92);  // the release of 'C': 193
  app_advance(2000);
  EXPECT_EQ(conn->pending_char, '2');
  EXPECT_EQ(typed(), "");
}

TEST_F(EntryTest, ANewInputScreenStopsAPendingCommit) {
  input_screen('i', true);
  type("2");
  command('i', "disp\n<MNew\n<i1\n");
  type("5");  // DTMF again
  uint64_t frames = root->panel().frame_count();
  app_advance(1000);  // no commit comes: no redraw
  EXPECT_EQ(root->panel().frame_count(), frames);
  EXPECT_EQ(typed(), "5");
}

TEST_F(EntryTest, MultitapTakesFortyNineCharactersAtMost) {
  input_screen('i', true);
  for (int k = 0; k < 60; ++k) press(k % 2 == 0 ? '2' : '3');
  app_advance(1000);
  EXPECT_EQ(conn->key_len, 49);
}

}  // namespace
