// Command frames: what each call puts on the wire, the payload limit, and
// sending through a socket that takes the frame in pieces or has no reader.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <uisvr/uiclient.h>
#include "tests/client/wire.h"

namespace {

using clienttest::SocketPair;
using clienttest::read_available;
using namespace std::string_literals;  // "..."s keeps embedded zero bytes

// Calls the client functions on one end of a socket pair and compares the bytes that come out at
// the other. A frame is a type letter, the payload's length in four decimal digits, then the
// payload. Two tables drive the parameterised tests: calls that must send an exact frame, and
// calls that must fail and leave the wire empty. The remaining tests cover the longest payload, a
// send that cannot finish in one go, and a closed peer.
struct CommandCase {
  const char *name;
  // Takes the descriptor as an argument because the table is built before the test opens its
  // socket pair.
  std::function<int(int fd)> call;
  std::string wire;
};
void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }

class ClientCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ClientCommandTest, SendsExactlyTheFrame) {
  const CommandCase &c = GetParam();
  SocketPair pair;
  ASSERT_EQ(c.call(pair.app), 0);
  EXPECT_EQ(read_available(pair.server), c.wire);
}

// The length counts payload bytes: disp, a newline, <LHome and a newline make 4 + 1 + 6 + 1 = 12,
// hence T0012. It stays decimal when the payload is hexadecimal, so scroll 255 sends t0002ff. An
// icon payload is two raw bytes, code then value, and -1 goes out as 0xff.
INSTANTIATE_TEST_SUITE_P(
    Commands, ClientCommandTest,
    ::testing::Values(
        CommandCase{"Text", [](int fd) { return uiclient_text(fd, "disp\n<LHome\n"); }, "T0012disp\n<LHome\n"},
        CommandCase{"EmptyText", [](int fd) { return uiclient_text(fd, ""); }, "T0000"},
        CommandCase{"FullText", [](int fd) { return uiclient_fulltext(fd, "disp\n<LHome\n"); },
                    "w0012disp\n<LHome\n"},
        CommandCase{"Menu", [](int fd) { return uiclient_menu(fd, "<ZMenu\n<R1 Call\n2 Book"); },
                    "M0022<ZMenu\n<R1 Call\n2 Book"},
        CommandCase{"Input", [](int fd) { return uiclient_input(fd, "disp\n<MNo:\n<i1\n"); },
                    "i0015disp\n<MNo:\n<i1\n"},
        CommandCase{"Password", [](int fd) { return uiclient_password(fd, "disp\n<MPIN\n<i1\n"); },
                    "p0015disp\n<MPIN\n<i1\n"},
        CommandCase{"FullInput", [](int fd) { return uiclient_fullinput(fd, "<i1\n"); }, "I0004<i1\n"},
        CommandCase{"FullPassword", [](int fd) { return uiclient_fullpassword(fd, "<i1\n"); }, "P0004<i1\n"},
        CommandCase{"MethodAlphabet", [](int fd) { return uiclient_method(fd, UICLIENT_ALPHABET); },
                    "S0008ALPHABET"},
        CommandCase{"MethodDtmf", [](int fd) { return uiclient_method(fd, UICLIENT_DTMF); }, "S0004DTMF"},
        CommandCase{"Get", [](int fd) { return uiclient_get(fd); }, "G0000"},
        CommandCase{"PresetIsDecimal", [](int fd) { return uiclient_preset(fd, 59); }, "L000259"},
        CommandCase{"SetInput", [](int fd) { return uiclient_set_input(fd, "2001"); }, "m00042001"},
        CommandCase{"ScrollIsHexadecimal", [](int fd) { return uiclient_scroll(fd, 10); }, "t0001a"},
        CommandCase{"ScrollTwoHexDigits", [](int fd) { return uiclient_scroll(fd, 255); }, "t0002ff"},
        CommandCase{"ScrollZeroRedraws", [](int fd) { return uiclient_scroll(fd, 0); }, "t00010"},
        CommandCase{"IconMuteOn", [](int fd) { return uiclient_icon(fd, UICLIENT_ICON_MUTE, 1); },
                    "B0002\x02\x01"s},
        CommandCase{"IconCallOffIsAZeroByte", [](int fd) { return uiclient_icon(fd, UICLIENT_ICON_CALL, 0); },
                    "B0002\x04\x00"s},
        CommandCase{"IconVolumeLevel", [](int fd) { return uiclient_icon(fd, UICLIENT_ICON_VOLUME, 3); },
                    "B0002\x03\x03"s},
        CommandCase{"IconVolumeOffIsMinusOne", [](int fd) { return uiclient_icon(fd, UICLIENT_ICON_VOLUME, -1); },
                    "B0002\x03\xff"s},
        CommandCase{"Wallpaper", [](int fd) { return uiclient_wallpaper(fd); }, "W0000"},
        CommandCase{"PanelLock", [](int fd) { return uiclient_panel(fd, UICLIENT_PANEL_LOCK); }, "o0004lock"},
        CommandCase{"PanelUnlock", [](int fd) { return uiclient_panel(fd, UICLIENT_PANEL_UNLOCK); },
                    "o0006unlock"},
        CommandCase{"PanelOn", [](int fd) { return uiclient_panel(fd, UICLIENT_PANEL_ON); }, "o0005dison"},
        CommandCase{"PanelOff", [](int fd) { return uiclient_panel(fd, UICLIENT_PANEL_OFF); }, "o0006disoff"},
        CommandCase{"RawAnyLetterAndBytes", [](int fd) { return uiclient_send_frame(fd, 'x', "\0\xff"s); },
                    "x0002\x00\xff"s}),
    [](const auto &info) { return std::string(info.param.name); });

// Arguments the server would ignore or cannot carry are refused before
// anything is sent.
struct RefusedCase {
  const char *name;
  std::function<int(int fd)> call;
};
void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class ClientRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ClientRefusedTest, FailsWithEinvalAndSendsNothing) {
  SocketPair pair;
  // Cleared first so that an EINVAL left by an earlier call cannot pass the check; errno is then
  // compared before read_available, whose own system calls may change it.
  errno = 0;
  EXPECT_EQ(GetParam().call(pair.app), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(read_available(pair.server), "");
}

// The values lie just outside what is accepted: preset 59 and scroll 0 are sent in the table
// above, while 60 and -1 are refused here. An icon value must fit one byte, and as -1 is valid
// there, the low case is -129, one below a signed byte.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ClientRefusedTest,
    ::testing::Values(RefusedCase{"PresetZero", [](int fd) { return uiclient_preset(fd, 0); }},
                      RefusedCase{"PresetSixty", [](int fd) { return uiclient_preset(fd, 60); }},
                      RefusedCase{"ScrollNegative", [](int fd) { return uiclient_scroll(fd, -1); }},
                      RefusedCase{"IconCodeAboveAByte", [](int fd) { return uiclient_icon(fd, 256, 1); }},
                      RefusedCase{"IconCodeNegative", [](int fd) { return uiclient_icon(fd, -1, 1); }},
                      RefusedCase{"IconValueAboveAByte", [](int fd) { return uiclient_icon(fd, 3, 256); }},
                      RefusedCase{"IconValueBelowInt8", [](int fd) { return uiclient_icon(fd, 3, -129); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClientFrameTest, FourDigitsCarry9999BytesAndNoMore) {
  SocketPair pair;
  const std::string most(9999, 'a');
  ASSERT_EQ(uiclient_text(pair.app, most), 0);
  // The send has returned before this read starts, so the socket has to hold all 5 + 9999 = 10004
  // bytes meanwhile.
  EXPECT_EQ(clienttest::read_exactly(pair.server, 5 + 9999), "T9999" + most);

  errno = 0;
  EXPECT_EQ(uiclient_text(pair.app, std::string(10000, 'a')), -1);
  EXPECT_EQ(errno, EMSGSIZE);
  EXPECT_EQ(read_available(pair.server), "");

  // A known starting text shows that a failed build leaves the caller's string alone.
  std::string frame = "untouched";
  EXPECT_EQ(uiclient_build_frame('T', std::string(10000, 'a'), &frame), -1);
  EXPECT_EQ(frame, "untouched");
}

// A non-blocking socket with small buffers takes a long frame in pieces and
// refuses more in between; the send must carry on until all of it is out.
TEST(ClientFrameTest, SendsAWholeFrameThroughASocketThatTakesPieces) {
  SocketPair pair;
  // Only a request: Linux doubles the size and applies a minimum of its own.
  int small = 1024;
  setsockopt(pair.app, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  setsockopt(pair.server, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  fcntl(pair.app, F_SETFL, fcntl(pair.app, F_GETFL) | O_NONBLOCK);

  std::string payload;
  // Running numbers make lost, repeated or swapped pieces visible, which one repeated letter would
  // hide. The loop ends after 2221 at 10000 bytes, and the resize drops the last space.
  for (int i = 0; payload.size() < 9999; ++i) payload += std::to_string(i) + ' ';
  payload.resize(9999);
  std::string got;
  // Drains the socket while the main thread is inside the send, which could otherwise wait for
  // room that does not come.
  std::thread reader([&] { got = clienttest::read_exactly(pair.server, 5 + payload.size()); });
  // Kept and checked after the join: an assertion that returned here would destroy a joinable
  // thread, which ends the process, and got may be read only once the reader is done.
  int result = uiclient_menu(pair.app, payload);
  reader.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(got, "M9999" + payload);
}

// The server went away: the send fails with EPIPE and the process lives on
// (a SIGPIPE would end this test's process).
TEST(ClientFrameTest, APeerThatIsGoneGivesEpipeNotSigpipe) {
  SocketPair pair;
  pair.close_server();
  errno = 0;
  EXPECT_EQ(uiclient_text(pair.app, "disp\n<LHome\n"), -1);
  EXPECT_EQ(errno, EPIPE);
}

}  // namespace
