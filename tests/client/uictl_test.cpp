// uictl as a script runs it: the real binary against a socket of the test's
// own that plays the server, under a device root of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/client/uictl_fixture.h"
#include "tests/client/wire.h"

namespace {

using namespace std::string_literals;

using clienttest::ClientUictlTest;
using clienttest::read_to_end;
using clienttest::Result;

// ---------------------------------------------------------------------------
// Each command line becomes the one frame it names.

struct WireCase {
  const char *name;
  std::vector<std::string> args;
  std::string wire;
  std::string input = "";  // standard input
};
void PrintTo(const WireCase &c, std::ostream *os) { *os << c.name; }

class ClientUictlWireTest : public ClientUictlTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(ClientUictlWireTest, SendsTheFrame) {
  const WireCase &c = GetParam();
  start(c.args, c.input);
  accept_client();
  std::string got = read_to_end(conn_);
  Result r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(got, c.wire);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ClientUictlWireTest,
    ::testing::Values(
        WireCase{"TextWithEscapes", {"text", R"(disp\n<MHello\n)"}, "T0013disp\n<MHello\n"},
        WireCase{"FullText", {"fulltext", R"(disp\n<LHi\n)"}, "w0010disp\n<LHi\n"},
        WireCase{"Menu", {"menu", R"(<ZMenu\n1 Call)"}, "M0013<ZMenu\n1 Call"},
        WireCase{"Password", {"password", R"(<i1\n)"}, "p0004<i1\n"},
        WireCase{"FullInput", {"fullinput", R"(<i1\n)"}, "I0004<i1\n"},
        WireCase{"MethodWord", {"method", "alphabet"}, "S0008ALPHABET"},
        WireCase{"MethodExactWord", {"method", "DTMF"}, "S0004DTMF"},
        WireCase{"Preset", {"preset", "12"}, "L000212"},
        WireCase{"SetInputAfterDashDash", {"set-input", "--", "--42"}, "m0004--42"},
        WireCase{"ScrollGoesInHex", {"scroll", "26"}, "t00021a"},
        WireCase{"IconMuteOn", {"icon", "mute", "on"}, "B0002\x02\x01"s},
        WireCase{"IconCallOff", {"icon", "call", "off"}, "B0002\x04\x00"s},
        WireCase{"IconVolumeLevel", {"icon", "volume", "3"}, "B0002\x03\x03"s},
        WireCase{"IconVolumeOff", {"icon", "volume", "off"}, "B0002\x03\xff"s},
        WireCase{"Wallpaper", {"wallpaper"}, "W0000"},
        WireCase{"PanelOn", {"panel", "on"}, "o0005dison"},
        WireCase{"PanelOff", {"panel", "off"}, "o0006disoff"},
        WireCase{"PanelLock", {"panel", "lock"}, "o0004lock"},
        WireCase{"RawWithZeroByte", {"raw", "Q", R"(a\0b)"}, "Q0003a\0b"s},
        WireCase{"RawLetterOnly", {"raw", "G"}, "G0000"},
        WireCase{"StandardInputGoesAsItIs", {"text", "-"}, "T0011disp\n<LHi\\n", "disp\n<LHi\\n"},
        WireCase{"StandardInputOfAFullFrame", {"text", "-"}, "T9999" + std::string(9999, 'a'),
                 std::string(9999, 'a')}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Bad command lines: status 2, a message, and no connection at all.

struct BadLineCase {
  const char *name;
  std::vector<std::string> args;
  std::string message;
};
void PrintTo(const BadLineCase &c, std::ostream *os) { *os << c.name; }

class ClientUictlBadLineTest : public ClientUictlTest, public ::testing::WithParamInterface<BadLineCase> {};

TEST_P(ClientUictlBadLineTest, IsRefusedBeforeConnecting) {
  start(GetParam().args);
  Result r = finish();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_TRUE(nobody_connected());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ClientUictlBadLineTest,
    ::testing::Values(
        BadLineCase{"NoSuchCommand", {"frobnicate"}, "uictl: no command 'frobnicate'"},
        BadLineCase{"MissingPayload", {"text"}, "uictl: text: missing argument"},
        BadLineCase{"BadEscape", {"text", R"(disp\q)"}, R"(uictl: text: bad payload: unknown escape \q at offset 4)"},
        BadLineCase{"TooLong", {"text", std::string(10000, 'a')}, "at most 9999"},
        BadLineCase{"Method", {"method", "morse"}, "alphabet or dtmf"},
        BadLineCase{"PresetRange", {"preset", "60"}, "1 to 59"},
        BadLineCase{"ScrollNegative", {"scroll", "-1"}, "0 or more"},
        BadLineCase{"VolumeRange", {"icon", "volume", "128"}, "0 to 127"},
        BadLineCase{"IconName", {"icon", "bell", "on"}, "mute, call or volume"},
        BadLineCase{"Panel", {"panel", "dim"}, "lock, unlock, on or off"},
        BadLineCase{"RawLetter", {"raw", "TT"}, "one character"},
        BadLineCase{"ThenEventsAfterGet", {"get", "--then-events"}, "--then-events"},
        BadLineCase{"UntilType", {"events", "--until", "X"}, "K, I or C"},
        BadLineCase{"UnknownOption", {"text", "--loud", "x"}, "unknown option --loud"}),
    [](const auto &info) { return std::string(info.param.name); });

// Standard input without end (a wrong pipe, /dev/zero): uictl reads a frame's
// worth and one byte more, refuses, and does not take the rest into memory.
TEST_F(ClientUictlTest, EndlessStandardInputIsRefusedAfterOneFrame) {
  signal(SIGPIPE, SIG_IGN);
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  start({"text", "-"}, "", in[0]);
  close(in[0]);
  // Writes until uictl has gone (EPIPE), or 64 MB: far more than it needs.
  const std::string block(65536, 'x');
  size_t written = 0;
  while (written < (size_t{64} << 20)) {
    const ssize_t n = write(in[1], block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(in[1]);
  Result r = finish();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("more than 9999 bytes"), std::string::npos) << r.err;
  // What it read, and what the pipe held when it left.
  EXPECT_LT(written, size_t{1} << 20) << "uictl went on reading past the limit";
  EXPECT_TRUE(nobody_connected());
}

// ---------------------------------------------------------------------------
// Answers and events

TEST_F(ClientUictlTest, GetPrintsTheTypedTextAndPassesOverKeys) {
  start({"get"});
  accept_client();
  EXPECT_EQ(clienttest::read_exactly(conn_, 5), "G0000");
  send_packets("K00011I0003123");
  Result r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "123\n");
}

TEST_F(ClientUictlTest, GetWithNothingTypedTimesOut) {
  start({"get", "--timeout", "0"});
  accept_client();
  Result r = finish();
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "uictl: no typed text within 0 ms\n");
  EXPECT_EQ(r.out, "");
}

// A screen, then its keys on the same connection, one line a packet, until
// the typed text comes.
TEST_F(ClientUictlTest, ThenEventsListensOnTheSameConnection) {
  start({"input", R"(disp\n<MNo:\n<i1\n)", "--then-events", "--until", "I"});
  accept_client();
  EXPECT_EQ(clienttest::read_exactly(conn_, 20), "i0015disp\n<MNo:\n<i1\n");
  send_packets("K00011K0001\xc1K00012I000212C00011");
  Result r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "K 1\nK \\xc1\nK 2\nI 12\n");
}

TEST_F(ClientUictlTest, EventsEndWhenTheServerCloses) {
  start({"events"});
  accept_client();
  send_packets("C00012K0000");
  close(conn_);
  conn_ = -1;
  Result r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C 2\nK \n");
}

TEST_F(ClientUictlTest, AMalformedPacketIsAFailure) {
  start({"events"});
  accept_client();
  send_packets("K00x15");
  Result r = finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("uictl: malformed packet"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------------------
// Where uictl connects

TEST_F(ClientUictlTest, SocketOptionOverridesTheDefaultPath) {
  int other = listen_at(root_ + "/other");
  start({"--socket", root_ + "/other", "wallpaper"});
  accept_client(other);
  EXPECT_EQ(read_to_end(conn_), "W0000");
  EXPECT_EQ(finish().status, 0);
  EXPECT_TRUE(nobody_connected());
}

// No server: status 1, and the message says how the path was found.
TEST_F(ClientUictlTest, NoServerIsAClearFailure) {
  const std::string none = root_ + "/none", enoent = strerror(ENOENT);
  const std::string root_path = root_ + "/tmp/uisvr.0";
  unlink(root_path.c_str());  // the default path, with nobody there
  const struct {
    const char *name;
    const char *root;  // UISVR_ROOT, or null for unset
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"socket option", nullptr, {"--socket", none, "wallpaper"},
       "uictl: cannot connect to " + none + " (--socket): " + enoent + "\n"},
      {"device root", root_.c_str(), {"wallpaper"},
       "uictl: cannot connect to " + root_path + " (UISVR_ROOT=" + root_ + "): " + enoent + "\n"},
      {"terminal path", nullptr, {"wallpaper"}, "UISVR_ROOT is not set"},
  };
  for (const auto &c : cases) {
    const bool terminal = c.root == nullptr && c.args[0] != "--socket";
    if (terminal && access("/tmp/uisvr.0", F_OK) == 0) continue;  // a server of this machine's own
    if (c.root != nullptr)
      setenv("UISVR_ROOT", c.root, 1);
    else
      unsetenv("UISVR_ROOT");
    start(c.args);
    Result r = finish();
    EXPECT_EQ(r.status, 1) << c.name;
    if (!terminal)
      EXPECT_EQ(r.err, c.err) << c.name;
    else
      EXPECT_NE(r.err.find("uictl: cannot connect to /tmp/uisvr.0: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
}

}  // namespace
