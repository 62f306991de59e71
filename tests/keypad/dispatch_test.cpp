// Key dispatch: what each key does in each screen mode, as the client sees it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "keypad/dispatch.h"
#include "keypad/keymap_state.h"
#include "keypad/lcdctl.h"
#include "tests/support/keypad_fixture.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;
using uitest::KeypadTest;

class DispatchTest : public KeypadTest {};

TEST_F(DispatchTest, WithoutAClientAKeyOnlyWakesThePanel) {
  client->close();
  step_until([&] { return ctx->fg_conn == nullptr; });
  uint64_t frames = root->panel().frame_count();
  CaptureStdout();
  scan(0x73);  // Fcn
  scan(0x03);  // the reset key
  std::string out = GetCapturedStdout();
  EXPECT_EQ(out, "key event 0x73\nkey event 0x03\n");
  EXPECT_EQ(root->panel().frame_count(), frames + 2);  // each byte wakes the panel
  // The bytes must leave no state behind: a modifier or hold begun with nobody connected would
  // change the meaning of later keys.
  EXPECT_EQ(get_fcn_pressed(), 0);
  EXPECT_EQ(get_hld_start(), 0);
}

struct ModeKey {
  const char *name;
  char screen;  // the command that makes the screen
  const char *text;
  char key;
  const char *want;  // the packets that follow
};

// googletest calls this to describe a failing case; without it the struct would be printed as raw
// bytes.
void PrintTo(const ModeKey &c, std::ostream *os) { *os << c.name; }

class ModeKeyTest : public DispatchTest, public ::testing::WithParamInterface<ModeKey> {};

TEST_P(ModeKeyTest, SendsItsPacket) {
  const ModeKey &c = GetParam();
  command(c.screen, c.text);
  press(c.key);
  EXPECT_EQ(packets(), c.want);
}

const char *kMenu = "Title\nOne\nTwo\nThree";

// Select becomes a C packet only in a menu. In an input screen with an empty line, select and '#'
// have no text to send and fall back to plain K packets.
INSTANTIATE_TEST_SUITE_P(
    Keys, ModeKeyTest,
    ::testing::Values(ModeKey{"MenuSelectSendsTheChoice", 'M', kMenu, 'S', "C00011"},
                      ModeKey{"MenuConfirmIsAKey", 'M', kMenu, 'Y', "K0001Y"},
                      ModeKey{"MenuDigitIsAKey", 'M', kMenu, '5', "K00015"},
                      ModeKey{"TextSelectIsAKey", 'T', "disp\n<MA\n", 'S', "K0001S"},
                      ModeKey{"FullTextSelectIsAKey", 'w', "disp\n<MA\n", 'S', "K0001S"},
                      ModeKey{"InputSelectWithNothingTyped", 'i', "disp\n<MA\n<i1\n", 'S', "K0001S"},
                      ModeKey{"InputHashWithNothingTyped", 'i', "disp\n<MA\n<i1\n", '#', "K0001#"},
                      ModeKey{"InputFcnIsAKeyOnly", 'i', "disp\n<MA\n<i1\n", 'z', "K0001z"},
                      ModeKey{"InputNavigationIsAKey", 'I', "disp\n<MA\n<i1\n", 'r', "K0001r"},
                      ModeKey{"ResetKeyPressIsAKey", 'T', "disp\n<MA\n", 'h', "K0001h"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DispatchTest, TheChoiceIsTheCursorLine) {
  command('M', kMenu);
  // The choice is counted from the text before the cursor: "Two" starts at offset 10, after
  // "Title\n" and "One\n", so two line breaks give choice 2.
  conn->cursor_off = static_cast<int>(std::string(kMenu).find("Two"));  // two line breaks before it
  press('S');
  EXPECT_EQ(packets(), "C00012");
}

TEST_F(DispatchTest, DtmfDigitsAreKeysAndHashSendsThem) {
  command('i', "disp\n<MNumber\n<i1\n");
  CaptureStdout();
  type("123#");
  std::string out = GetCapturedStdout();
  // The '#' yields no K packet of its own; it turns the line into I, length 0003, "123".
  EXPECT_EQ(packets(), "K00011K00012K00013I0003123");
  EXPECT_NE(out.find(" Filter the # in dial \n "), std::string::npos) << out;
  EXPECT_EQ(input(), "123");  // the line stays for the client to replace
}

TEST_F(DispatchTest, SelectSendsTheTypedTextAndRedraws) {
  command('i', "disp\n<MNumber\n<i1\n");
  type("42");
  uint64_t frames = root->panel().frame_count();
  press('S');
  EXPECT_EQ(packets(), "K00014K00012I000242");
  EXPECT_GE(root->panel().frame_count(), frames + 1);
  // Unlike '#', select empties the line once its text is sent.
  EXPECT_EQ(conn->key_len, 0);
}

TEST_F(DispatchTest, ConfirmCommitsAPendingLetterOfAPassword) {
  command('p', "disp\n<MPIN\n<i1\n");
  command('S', "ALPHABET");
  // The first tap of a key gives its digit and the second its first letter, so two taps of '2'
  // leave 'a', not yet committed.
  type("22");  // 'a' pending, shown in clear
  EXPECT_EQ(input(), "a");
  // No K packet for 'Y' follows the two taps: the key is used up in committing the letter and
  // sending the line.
  press('Y');
  EXPECT_EQ(packets(), "K00012K00012I0001a");
}

TEST_F(DispatchTest, PasswordKeysReachNoTrace) {
  command('p', "disp\n<MPIN\n<i1\n");
  CaptureStdout();
  ::testing::internal::CaptureStderr();
  type("12");
  command('S', "ALPHABET");
  type("3");
  std::string out = GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.find("key event"), std::string::npos) << out;
  EXPECT_EQ(out.find("stext="), std::string::npos) << out;
  EXPECT_EQ(out.find("key='"), std::string::npos) << out;
  // The two committed digits are masked as X, while the '3' still pending in multi-tap shows as
  // itself.
  EXPECT_EQ(input(), "XX3");
}

TEST_F(DispatchTest, FcnHashGoesToTheBaseConnection) {
  auto front = connect();
  uiconn_rec *front_conn = ctx->fg_conn;
  // After connect() the new client is in front, yet command() and packets() still speak for the
  // first one. The Fcn byte itself goes to the front client as 'z'; only the combined 'R' goes to
  // the base.
  command('i', "x");  // the base client's own screen does not matter
  scan(0x73);
  scan(0x21);  // Fcn + '#' gives 'R'
  std::string base = packets();
  front->poll();
  EXPECT_EQ(base, "K0001R");
  EXPECT_EQ(front->received(), "K0001z");
  EXPECT_EQ(front_conn, ctx->fg_conn);
}

TEST_F(DispatchTest, ReleasesThatGiveCharactersAreForwarded) {
  command('T', "disp\n<MA\n");
  // The first four codes map to 'b', 'Z', 'A' and 193 (0xC1); the last two give no character, so
  // nothing is sent for them.
  for (int code : {0x81, 0x82, 0x91, 0x92, 0xF1, 0xD2}) scan(static_cast<uint8_t>(code));
  EXPECT_EQ(packets(), "K0001bK0001ZK0001AK0001\xC1");
}

TEST_F(DispatchTest, ScrollReleasesOnlyStopTheRepeat) {
  command('M', kMenu);
  uisvr_dispatch_key(ctx, 'd');
  EXPECT_EQ(get_menu_line_no(), 2);
  uisvr_dispatch_key(ctx, 'D');
  // A repeat left running would fire five times in this second and move the line away from 2.
  app_advance(1000);  // no repeat after the release
  EXPECT_EQ(get_menu_line_no(), 2);
  EXPECT_EQ(packets(), "K0001d");
}

TEST_F(DispatchTest, HoldingAScrollKeyRepeatsEveryTwoHundredMilliseconds) {
  command('M', kMenu);
  uisvr_dispatch_key(ctx, 'd');  // line 2
  app_advance(200);              // line 3
  app_advance(200);              // wraps to line 1
  EXPECT_EQ(get_menu_line_no(), 1);
  // One millisecond short of the next period nothing may move; the step after it completes the
  // 200.
  app_advance(199);
  EXPECT_EQ(get_menu_line_no(), 1);
  app_advance(1);
  EXPECT_EQ(get_menu_line_no(), 2);
  command('T', "disp\n<MA\n");  // leaving the menu ends the repeat
  app_advance(1000);
  EXPECT_EQ(get_menu_line_no(), 2);
}

TEST_F(DispatchTest, FcnFourHoldsAPendingLetterAgainstTheTimer) {
  command('i', "disp\n<MName\n<i1\n");
  command('S', "ALPHABET");
  type("22");
  scan(0x73);
  scan(0x43);  // Fcn + '4' gives 'M': the commit timer stops
  // Far longer than a letter's normal commit time, so an armed timer would have moved 'a' into the
  // line and made key_len 1.
  app_advance(5000);
  EXPECT_EQ(conn->pending_char, 'a');
  EXPECT_EQ(conn->key_len, 0);
  EXPECT_EQ(packets(), "K00012K00012K0001zK0001M");
}

}  // namespace

namespace {

class KeypadGoneTest : public uitest::ServerTest {};

TEST_F(KeypadGoneTest, AKeypadThatClosesIsNoLongerWatched) {
  // Stand in for the keypad with a socket whose far end the test closes.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // The watch is removed before dup2 puts another file under the same descriptor number, then
  // registered afresh, so the event loop watches the socket and not the old keypad.
  unregister_sock(ctx->kbd_fd, ctx, uisvr_keypad_callback);
  ASSERT_EQ(dup2(pair[0], ctx->kbd_fd), ctx->kbd_fd);
  register_sock(ctx->kbd_fd, SOCK_EV_READ, ctx, uisvr_keypad_callback);
  close(pair[0]);
  // With the far end closed, reading the descriptor gives end of file, which is what the callback
  // must notice.
  close(pair[1]);
  ::testing::internal::CaptureStderr();
  app_step(100);
  EXPECT_EQ(app_step(100), 0);  // nothing more to call
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("keypad device closed"), std::string::npos) << log;
  // First and last match at the same position means the message was logged exactly once.
  EXPECT_EQ(log.find("keypad device closed"), log.rfind("keypad device closed"));
}

}  // namespace
