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

#include "tests/client/wire.h"

extern char **environ;

namespace {

using namespace std::string_literals;

constexpr int SAFETY_MS = 5000;  // nothing here should take near this long

struct Result {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

// Everything `fd` gives until its end (or the safety time).
std::string read_to_end(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, SAFETY_MS) <= 0) break;
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Whether process `pid` ends within the safety time.
bool wait_for_exit(pid_t pid) {
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  pollfd pfd{fd, POLLIN, 0};
  bool ended = poll(&pfd, 1, SAFETY_MS) == 1;
  close(fd);
  return ended;
}

class ClientUictlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/uictl-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    ASSERT_EQ(mkdir((root_ + "/tmp").c_str(), 0700), 0);
    setenv("UISVR_ROOT", root_.c_str(), 1);
    listen_fd_ = listen_at(root_ + "/tmp/uisvr.0");
  }
  void TearDown() override {
    if (child_ > 0) {  // a test that failed half-way: uictl may still wait
      kill(child_, SIGKILL);
      finish();
    }
    if (conn_ >= 0) close(conn_);
    for (int fd : listeners_) close(fd);
    for (const auto &p : sockets_) unlink(p.c_str());
    rmdir((root_ + "/tmp").c_str());
    rmdir(root_.c_str());
  }

  int listen_at(const std::string &path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    EXPECT_EQ(listen(fd, 4), 0);
    listeners_.push_back(fd);
    sockets_.push_back(path);
    return fd;
  }

  // Starts uictl with `args`; `input` becomes its standard input, or the
  // descriptor `input_fd` when one is given.
  void start(const std::vector<std::string> &args, const std::string &input = "",
             int input_fd = -1) {
    int in[2], out[2], err[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input_fd >= 0 ? input_fd : in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char *> argv{const_cast<char *>(UICTL_BINARY)};
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&child_, UICTL_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ASSERT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in[1]);
    out_fd_ = out[0];
    err_fd_ = err[0];
  }

  // Waits for uictl to end and takes what it printed.
  Result finish() {
    Result r;
    r.out = read_to_end(out_fd_);
    r.err = read_to_end(err_fd_);
    close(out_fd_);
    close(err_fd_);
    int status = 0;
    if (!wait_for_exit(child_)) {
      ADD_FAILURE() << "uictl did not end";
      kill(child_, SIGKILL);
    }
    waitpid(child_, &status, 0);
    child_ = -1;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  // Plays the server: takes uictl's connection.
  void accept_client(int listen_fd = -1) {
    pollfd pfd{listen_fd < 0 ? listen_fd_ : listen_fd, POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, SAFETY_MS), 1) << "uictl did not connect";
    conn_ = accept(pfd.fd, nullptr, nullptr);
    ASSERT_GE(conn_, 0);
  }
  void send_packets(const std::string &bytes) {
    ASSERT_EQ(send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  bool nobody_connected() {
    pollfd pfd{listen_fd_, POLLIN, 0};
    return poll(&pfd, 1, 0) == 0;
  }

  std::string root_;
  int listen_fd_ = -1;
  int conn_ = -1;
  pid_t child_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  std::vector<int> listeners_;
  std::vector<std::string> sockets_;
};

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

TEST_F(ClientUictlTest, NoServerIsAClearFailure) {
  const std::string path = root_ + "/none";
  start({"--socket", path, "text", R"(disp\n<LHi\n)"});
  Result r = finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "uictl: cannot connect to " + path + ": " + strerror(ENOENT) + "\n");
}

}  // namespace
