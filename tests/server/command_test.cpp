// Client commands, sent by real clients over the socket.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "display/ac_window.h"
#include "keypad/lcdctl.h"
#include "power/oled.h"
#include "runtime/control.h"
#include "tests/support/display_fixture.h"
#include "tests/support/server_fixture.h"

namespace {

using uitest::Client;
using uitest::Frame;
using uitest::SameFrame;

// Holds one connected client and conn, the server's own record of it, so a test can send a command
// as a client would and then look at the state it left behind. Tests that need a background client
// connect a second one.
class CommandTest : public uitest::PlainServerTest {
 protected:

  // Sends a frame and runs the server until it has been read whole.
  void command(Client &client, uiconn_rec *conn, char letter, const std::string &payload) {
    client.send_frame(letter, payload);
    // An empty socket is not enough, since the server may have read part of a frame and be waiting
    // for more. The reader must also be back at the start of a frame's head. conn is read on each
    // turn, so this cannot wait for a client that has closed.
    step_until([&] {
      int unread = 0;
      ioctl(conn->fd, FIONREAD, &unread);
      return unread == 0 && conn->frame_head_got == 0 && conn->frame_state == FRAME_HEAD;
    });
  }
  // Tests compare this count before and after a command, which shows a redraw even when the
  // picture stays the same.
  uint64_t frames() { return root->panel().frame_count(); }
  // Packets that reached the client after a few more turns of the loop.
  std::string packets(Client &client) {
    for (int turn = 0; turn < 4; ++turn) {
      app_step(10);
      client.poll();
    }
    return client.received();
  }
  void SetUp() override {
    ServerTest::SetUp();
    client = connect();
    // A new connection takes the foreground, so right after connect() this is the client's record.
    // It is kept because fg_conn moves on when another client connects.
    conn = ctx->fg_conn;
  }
  std::unique_ptr<Client> client;
  uiconn_rec *conn = nullptr;
};

struct ScreenCase {
  const char *name;
  char letter;
  int mode;
  bool input;  // an input screen: fresh input line and typed text
};

// GoogleTest finds this by the argument's type and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const ScreenCase &c, std::ostream *os) { *os << c.name; }

class ScreenCommandTest : public CommandTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenCommandTest, SetsTheScreenAndRedrawsTheForeground) {
  const ScreenCase &c = GetParam();
  // An input screen with typed text, and positions that are not zero, come first, so that whatever
  // the new screen resets or keeps can be seen.
  command(*client, conn, 'i', "disp\n<Mold\n");
  command(*client, conn, 'm', "42");
  conn->scroll_pos = conn->cursor_off = conn->cursor_pos = 3;
  uint64_t before = frames();
  const std::string text = "disp\n<MNew\n<i1\n";
  command(*client, conn, c.letter, text);
  EXPECT_EQ(frames(), before + 1);
  EXPECT_EQ(conn->mode, c.mode);
  EXPECT_STREQ(conn->text, text.c_str());
  EXPECT_EQ(conn->scroll_pos + conn->cursor_off + conn->cursor_pos, 0);
  if (c.input) {
    ASSERT_NE(conn->input, nullptr);
    // The line has room for the text and 128 bytes more: these 15 characters give 143.
    EXPECT_EQ(conn->input_size, static_cast<int>(text.size()) + 128);
    EXPECT_EQ(conn->input[0], '\0');
    EXPECT_EQ(conn->key_len, 0);
    // The whole buffer is compared, not just up to its first NUL, so an old digit left further on
    // would be found.
    EXPECT_EQ(std::string(conn->keybuf, KEYBUF_SIZE), std::string(KEYBUF_SIZE, '\0'));
    EXPECT_EQ(conn->input_method, 1);
  } else {
    // A screen without input gives up the visible line but not the typed text, so the two buffers
    // do not live and die together.
    EXPECT_EQ(conn->input, nullptr);
    EXPECT_EQ(conn->key_len, 2);  // the typed text stays
    EXPECT_STREQ(conn->keybuf, "42");
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, ScreenCommandTest,
                         ::testing::Values(ScreenCase{"Text", 'T', MODE_TEXT, false},
                                           ScreenCase{"FullText", 'w', MODE_TEXT_FULL, false},
                                           ScreenCase{"Input", 'i', MODE_INPUT, true},
                                           ScreenCase{"Password", 'p', MODE_PASSWORD, true},
                                           ScreenCase{"FullInput", 'I', MODE_INPUT_FULL, true},
                                           ScreenCase{"FullPassword", 'P', MODE_PASSWORD_FULL, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CommandTest, AnEmptyTextIsAScreenToo) {
  uint64_t before = frames();
  command(*client, conn, 'T', "");
  EXPECT_EQ(conn->mode, MODE_TEXT);
  EXPECT_STREQ(conn->text, "");
  EXPECT_EQ(frames(), before + 1);
}

TEST_F(CommandTest, ABackgroundScreenIsKeptAndDrawnWhenItComesBack) {
  // The second client takes the foreground and leaves the first in the background.
  auto front = connect();
  uiconn_rec *front_conn = ctx->fg_conn;
  command(*front, front_conn, 'w', "disp\n<LFront\n");
  std::vector<uint8_t> shown = root->panel().frame();
  uint64_t before = frames();
  command(*client, conn, 'w', "disp\n<LBack\n");
  EXPECT_EQ(frames(), before);  // the background draws nothing
  EXPECT_EQ(conn->mode, MODE_TEXT_FULL);
  EXPECT_EQ(root->panel().frame(), shown);
  // With the front client gone the older connection comes forward, and its screen is drawn from
  // the text it stored while hidden.
  front->close();
  step_until([&] { return ctx->fg_conn == conn; });
  Frame expected;
  // The text is centred on 160 pixels at 12 a character: "Back" starts at (160 - 48) / 2 = 56, and
  // a single letter would start at 74.
  expected.fill(0, 159, 0, 127, uitest::kStartColour).text(56, 127 - 35, large_font, "Back", 0);
  EXPECT_TRUE(SameFrame(root->panel().frame(), expected));
}

TEST_F(CommandTest, AnUnknownLetterHasItsPayloadConsumedWhole) {
  // The ten payload bytes must be passed over by their announced length. The T frame after them is
  // understood only if the reader is still in step.
  client->send_frame('x', "T0005hello");  // looks like a frame, is a payload
  command(*client, conn, 'T', "disp\n<MA\n");
  EXPECT_STREQ(conn->text, "disp\n<MA\n");
}

TEST_F(CommandTest, AFrameCutShortByACloseRunsWithWhatArrived) {
  // The head announces 40 bytes and 10 arrive. The frame never completes, so the test waits for
  // the connection to go instead of using command(). The text is drawn all the same and stays on
  // the panel with no client left.
  client->send("T0040disp\n<LAB\n");
  client->close();
  step_until([&] { return ctx->fg_conn == nullptr; });
  Frame expected;
  expected.fill(0, 159, 0, 127, uitest::kStartColour).fill(0, 159, 110, 127, uitest::kTitleColour);
  expected.text(28, 127, middle_font, "Extension 305", 0).text(68, 109 - 29, large_font, "AB", 0);
  EXPECT_TRUE(SameFrame(root->panel().frame(), expected));
}

TEST_F(CommandTest, AMenuOfOneLineIsRedrawnTheOrdinaryWay) {
  // A count other than 1 goes in first, so the 1 read below must come from the command.
  set_menu_line_no(5);
  uint64_t before = frames();
  command(*client, conn, 'M', "Only");
  EXPECT_EQ(conn->mode, MODE_MENU);
  EXPECT_EQ(get_menu_line_no(), 1);
  EXPECT_EQ(conn->cursor_off, 0);
  EXPECT_EQ(frames(), before + 1);
}

struct MethodCase {
  const char *payload;
  int want;
};

TEST_F(CommandTest, TheMethodTakesExactlyTheTwoWords) {
  command(*client, conn, 'i', "disp\n<MA\n");
  // Each word that must change nothing comes where it would show a change.
  const MethodCase cases[] = {{"alphabet", 1}, {"ALPHABET", 2}, {"dtmf", 2}, {"DTMF", 1}, {"ALPHABET\n", 1}};
  // The words run in order on one connection, and each result depends on the one before: ALPHABET
  // gives 2, lower-case dtmf leaves it, DTMF brings back 1, and ALPHABET with a newline after it
  // is no match.
  for (const MethodCase &c : cases) {
    command(*client, conn, 'S', c.payload);
    EXPECT_EQ(conn->input_method, c.want) << c.payload;
  }
}

TEST_F(CommandTest, PanelKeywordsIgnoreLetterCase) {
  // Unlike the input method's words, these match in either case.
  command(*client, conn, 'o', "LOCK");
  EXPECT_EQ(get_oled_lock(), 1);
  command(*client, conn, 'o', "locked");  // not a keyword
  EXPECT_EQ(get_oled_lock(), 1);
  command(*client, conn, 'o', "Unlock");
  EXPECT_EQ(get_oled_lock(), 0);
}

// The payload is read as C reads a number, with the base in its prefix: 0x3b is 59 and 010 is 8.
struct PresetCase {
  const char *payload;
  int key_len;  // -1: nothing happens
};

TEST_F(CommandTest, APresetCopiesTheEndOfTheText) {
  // The text is 78 characters long, so 60 is refused because of the limit of 59 and not for want
  // of text.
  std::string text = "disp\n<M" + std::string(60, 'a') + "0123456789\n";
  const PresetCase cases[] = {{"0", -1}, {"60", -1}, {"-3", -1}, {"59", 59}, {"0x3b", 59}, {"010", 8}, {"3", 3}};
  for (const PresetCase &c : cases) {
    // A fresh input screen empties the typed text, so a refused preset shows as a length of 0 and
    // not as the previous case's result.
    command(*client, conn, 'i', text);
    command(*client, conn, 'L', c.payload);
    if (c.key_len < 0) {
      EXPECT_EQ(conn->key_len, 0) << c.payload;
      EXPECT_EQ(conn->keybuf[0], '\0') << c.payload;
    } else {
      EXPECT_EQ(conn->key_len, c.key_len) << c.payload;
      // The copy ends with the text's last character, its newline included: a preset of 3 gives
      // "89" and the newline.
      EXPECT_EQ(std::string(conn->keybuf, c.key_len), text.substr(text.size() - c.key_len)) << c.payload;
    }
  }
}

TEST_F(CommandTest, APresetNeedsAnInputScreenAndEnoughText) {
  command(*client, conn, 'L', "3");  // no input screen yet: nothing to copy into
  // The buffer for typed text is first made by an input screen; until then the pointer is null,
  // and the command must not write through it.
  EXPECT_EQ(conn->keybuf, nullptr);
  command(*client, conn, 'i', "ab");
  command(*client, conn, 'L', "5");  // longer than the text
  EXPECT_EQ(conn->key_len, 0);
  EXPECT_EQ(conn->keybuf[0], '\0');
}

TEST_F(CommandTest, ABackgroundPresetCopiesButCountsNothing) {
  command(*client, conn, 'i', "disp\n<Mabc\n");
  auto front = connect();
  command(*client, conn, 'L', "3");
  // The bytes are copied even in the background, but the length stays 0, so the typed text still
  // counts as empty.
  EXPECT_EQ(std::string(conn->keybuf, 3), "bc\n");
  EXPECT_EQ(conn->key_len, 0);
}

TEST_F(CommandTest, SettingTheInputLineMasksPasswordsAndAlwaysRedraws) {
  command(*client, conn, 'p', "disp\n<MPIN\n<i1\n");
  auto front = connect();  // the client is in the background now
  uint64_t before = frames();
  command(*client, conn, 'm', "1234");
  // Setting the line pushes a frame although this client is in the background, where a screen
  // command would draw nothing.
  EXPECT_EQ(frames(), before + 1);
  // The visible line gets one X for each character, while keybuf keeps the real digits.
  EXPECT_STREQ(conn->input, "XXXX");
  EXPECT_STREQ(conn->keybuf, "1234");
  EXPECT_EQ(conn->key_len, 4);
}

TEST_F(CommandTest, SettingTheInputLineStaysInsideItsBuffers) {
  command(*client, conn, 'm', "12");  // no input screen
  EXPECT_EQ(conn->input, nullptr);
  command(*client, conn, 'i', "x");  // an input line of 1 + 128 bytes
  // The line's 129 bytes hold 128 characters and a NUL. One more is refused whole, not cut to fit,
  // so the length stays 0.
  command(*client, conn, 'm', std::string(129, '7'));
  EXPECT_EQ(conn->key_len, 0);
  command(*client, conn, 'm', std::string(128, '7'));
  EXPECT_EQ(conn->key_len, 128);
  // The new screen also resets the length from 128 to 0, so the 0 below shows a refusal. With a
  // longer line the typed text's own buffer becomes the tighter limit.
  command(*client, conn, 'i', std::string(200, 'x'));  // room for 327 in the line, 187 typed
  command(*client, conn, 'm', std::string(188, '8'));
  EXPECT_EQ(conn->key_len, 0);
  command(*client, conn, 'm', std::string(187, '8'));
  EXPECT_EQ(conn->key_len, 187);
}

TEST_F(CommandTest, ScrollRedrawsWhateverTheCount) {
  command(*client, conn, 'M', "Menu");
  // Even a count of 0 must push one frame.
  for (const char *payload : {"a", "ffffffff", "0"}) {
    uint64_t before = frames();
    command(*client, conn, 't', payload);
    EXPECT_EQ(frames(), before + 1) << payload;
  }
}

TEST_F(CommandTest, GetSendsTheTypedTextOnce) {
  command(*client, conn, 'i', "disp\n<MNumber\n<i1\n");
  command(*client, conn, 'G', "");
  EXPECT_EQ(packets(*client), "");  // nothing typed, nothing sent
  command(*client, conn, 'm', "123");
  uint64_t before = frames();
  command(*client, conn, 'G', "ignored");
  // The answer is the letter I, the length in four digits and the typed text. The payload sent
  // with the request plays no part.
  EXPECT_EQ(packets(*client), "I0003123");
  EXPECT_EQ(frames(), before + 1);
  // Sending sets the length back to 0, which is why the next request sends nothing.
  EXPECT_EQ(conn->key_len, 0);
  EXPECT_STREQ(conn->input, "123");  // the visible line stays
  command(*client, conn, 'G', "");
  // packets() returns what has arrived since the client connected, so a second answer would show
  // up here as the same packet twice.
  EXPECT_EQ(packets(*client), "I0003123");
}

TEST_F(CommandTest, GetAnswersOnlyTheForeground) {
  command(*client, conn, 'G', "");  // before any input screen: ignored
  command(*client, conn, 'i', "x");
  command(*client, conn, 'm', "9");
  auto front = connect();
  command(*client, conn, 'G', "");
  EXPECT_EQ(packets(*client), "");
  // A request from the background is dropped without using up the typed text: its one character
  // still counts.
  EXPECT_EQ(conn->key_len, 1);
}

TEST_F(CommandTest, TheVolumeIconAndItsNegativeLevels) {
  ::testing::internal::CaptureStderr();
  // The first byte names the icon and the second is its value; 3 is the volume.
  command(*client, conn, 'B', std::string("\x03\x03", 2));
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("vol state=3\n"), std::string::npos) << log;
  // The log line carries a source line number, so the pattern accepts whatever number stands
  // there.
  EXPECT_TRUE(std::regex_search(log, std::regex("uisvr:uiconn_process_cmd:[0-9]+: sync fb\n"))) << log;
  EXPECT_EQ(get_show_vol_state(), 3);
  Frame with_box;
  with_box.fill(0, 159, 0, 127, uitest::kStartColour).fill(44, 115, 48, 65, 0x654321);
  // Five bars, each 12 pixels wide with a gap of 2: the first covers 46 to 57, the last 102 to
  // 113. At level 3 the first three have the other colour.
  for (int i = 1; i <= 5; ++i) with_box.fill(32 + 14 * i, 43 + 14 * i, 49, 64, i <= 3 ? 0xfc0000 : 0x00fc00);
  EXPECT_TRUE(SameFrame(root->panel().frame(), with_box));

  ::testing::internal::CaptureStderr();
  // The value is read as a signed byte, so 0xff is the level -1, which takes the box away.
  command(*client, conn, 'B', std::string("\x03\xff", 2));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("vol state=-1\n"), std::string::npos);
  EXPECT_EQ(get_show_vol_state(), -1);
  command(*client, conn, 'w', "disp\n<LA\n");  // later refreshes draw no box
  Frame plain;
  plain.fill(0, 159, 0, 127, uitest::kStartColour).text(74, 127 - 35, large_font, "A", 0);
  EXPECT_TRUE(SameFrame(root->panel().frame(), plain));
}

TEST_F(CommandTest, TheMuteAndCallIconsComeAndGo) {
  uint64_t before = frames();
  command(*client, conn, 'B', std::string("\x02\x01", 2));
  command(*client, conn, 'B', std::string("\x04\x01", 2));
  EXPECT_EQ(frames(), before + 2);
  Frame icons;
  icons.fill(0, 159, 0, 127, uitest::kStartColour);
  icons.fill(144, 159, 112, 127, uitest::kMuteColour).fill(128, 143, 112, 127, uitest::kCallColour);
  EXPECT_TRUE(SameFrame(root->panel().frame(), icons));
  // The length is given because the value is a zero byte, where a string made from the literal
  // alone would end.
  command(*client, conn, 'B', std::string("\x02\x00", 2));
  command(*client, conn, 'B', std::string("\x04\x07", 2));  // any value but 1 clears
  command(*client, conn, 'B', std::string("\x09\x01", 2));  // no such icon: only the push
  // Two pushes from above and three here: the unknown icon changes nothing in the picture but
  // still sends a frame.
  EXPECT_EQ(frames(), before + 5);
  Frame cleared;
  cleared.fill(0, 159, 0, 127, uitest::kStartColour);
  EXPECT_TRUE(SameFrame(root->panel().frame(), cleared));
}

TEST_F(CommandTest, TheWallpaperReachesThePanelWithTheNextFrame) {
  uint64_t before = frames();
  command(*client, conn, 'W', "");
  // The wallpaper changes the picture in memory without pushing it, so the panel shows it when
  // some other command sends a frame.
  EXPECT_EQ(frames(), before);
  command(*client, conn, 'B', std::string("\x00\x00", 2));  // a push
  Frame expected;
  expected.fill(0, 159, 0, 127, uitest::kWallColour).fill(0, 159, 110, 127, uitest::kTitleColour);
  expected.text(28, 127, middle_font, "Extension 305", 0);
  EXPECT_TRUE(SameFrame(root->panel().frame(), expected));
}

}  // namespace
