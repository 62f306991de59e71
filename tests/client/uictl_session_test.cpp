// uictl sessions: several commands on one connection, from the command
// line, a script file or standard input, against a socket that plays the
// server.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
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
// Every command of a session goes, in order, on the one connection.

struct SessionCase {
  const char *name;
  std::vector<std::string> args;  // FILE stands for the script's path
  std::string script;             // written to FILE, or given on stdin for "-f -" and "-f /dev/stdin"
  std::string wire;
  std::string input = "";         // standard input, when the script is in FILE
};
void PrintTo(const SessionCase &c, std::ostream *os) { *os << c.name; }

class ClientUictlSessionTest : public ClientUictlTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(ClientUictlSessionTest, SendsEveryFrameOnOneConnection) {
  const SessionCase &c = GetParam();
  const std::string file = root_ + "/script.ui";
  std::vector<std::string> args = c.args;
  for (auto &a : args) {
    if (a == "FILE") a = file;
    if (a == "SOCKET") a = root_ + "/tmp/uisvr.0";
  }
  std::ofstream(file) << c.script;
  start(args, c.args.back() == "-" || c.args.back() == "/dev/stdin" ? c.script : c.input);
  accept_client();
  std::string got = read_to_end(conn_);
  Result r = finish();
  unlink(file.c_str());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(got, c.wire);
  EXPECT_TRUE(nobody_connected()) << "a second connection";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, ClientUictlSessionTest,
    ::testing::Values(
        SessionCase{"ArgumentsBetweenDashDash",
                    {"input", R"(<i1\n)", "--", "method", "alphabet", "--", "icon", "mute", "on"},
                    "",
                    "i0004<i1\nS0008ALPHABET" "B0002\x02\x01"s},
        // "--" before a word that names no command still ends the options.
        SessionCase{"DashDashEndsOptionsThenSeparates",
                    {"set-input", "--", "--42", "--", "set-input", "--", "-x", "--", "wallpaper"},
                    "",
                    "m0004--42m0002-xW0000"},
        SessionCase{"SocketOptionAfterTheFirstCommand",
                    {"wallpaper", "--socket", "SOCKET", "--", "wallpaper"}, "", "W0000W0000"},
        SessionCase{"ScriptFile", {"-f", "FILE"},
                    "# a name prompt\n"
                    "\n"
                    "input 'disp\\n<MName:\\n<i1\\n'   # the prompt\n"
                    "  method \"alphabet\"\n"
                    "text \"a \\\"b\\\" c\" -- raw Q a\\x41\n"
                    "set-input it\"'s th\"ere\n",
                    "i0017disp\n<MName:\n<i1\nS0008ALPHABETT0007a \"b\" cQ0002aAm0010it's there"},
        SessionCase{"ScriptFileWithoutLastNewline", {"-f", "FILE"}, "wallpaper\r\npanel on", "W0000o0005dison"},
        SessionCase{"StandardInput", {"-f", "-"}, "text x\n\n# then\nmethod dtmf\npreset 1", "T0001xS0004DTMFL00011"},
        // A file that cannot be read twice (a pipe) is kept between its
        // judging and its run.
        SessionCase{"ScriptOnAPipe", {"-f", "/dev/stdin"}, "text x\n# then\n\nwallpaper\nraw Q a\\x41\n",
                    "T0001xW0000Q0002aA"},
        // The payloads that "-" reads while the file is judged are the ones
        // sent when it runs: standard input is read once.
        SessionCase{"PayloadsFromStandardInput", {"-f", "FILE"}, "text -\nwallpaper\ntext -\nraw Q -\n",
                    "T0003abcW0000T0000Q0000", "abc"},
        SessionCase{"HoldOnTheLastLine", {"-f", "FILE"}, "text x\n\n# the end\nhold\n", "T0001x"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A bad line anywhere: status 2, the line named, and nothing sent at all.

struct BadScriptCase {
  const char *name;
  std::vector<std::string> args;
  std::string script;  // written to FILE
  std::string message;
};
void PrintTo(const BadScriptCase &c, std::ostream *os) { *os << c.name; }

class ClientUictlBadScriptTest : public ClientUictlTest, public ::testing::WithParamInterface<BadScriptCase> {};

TEST_P(ClientUictlBadScriptTest, IsRefusedBeforeConnecting) {
  const BadScriptCase &c = GetParam();
  const std::string file = root_ + "/bad.ui";
  std::ofstream(file) << c.script;
  std::vector<std::string> args = c.args;
  for (auto &a : args)
    if (a == "FILE") a = file;
  start(args);
  Result r = finish();
  unlink(file.c_str());
  EXPECT_EQ(r.status, 2);
  std::string message = c.message;
  if (message.rfind("FILE", 0) == 0) message = file + message.substr(4);
  EXPECT_NE(r.err.find("uictl: " + message), std::string::npos) << r.err;
  EXPECT_TRUE(nobody_connected());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ClientUictlBadScriptTest,
    ::testing::Values(
        BadScriptCase{"LaterCommandOfTheArguments", {"wallpaper", "--", "method", "morse"}, "", "method: the method is"},
        BadScriptCase{"LineNumberOfTheFile", {"-f", "FILE"}, "wallpaper\n# ok\n\npreset 99\n", "FILE:4: preset: the count"},
        BadScriptCase{"OpenQuote", {"-f", "FILE"}, "text 'disp\n", "FILE:1: no closing '"},
        BadScriptCase{"UnknownCommandInTheFile", {"-f", "FILE"}, "wallpaper\nblink\n", "FILE:2: no command 'blink'"},
        BadScriptCase{"SessionOptionInTheFile", {"-f", "FILE"}, "--socket /x wallpaper\n", "FILE:1: --socket goes on"},
        BadScriptCase{"HoldNotLast", {"text", "x", "--", "hold", "--", "wallpaper"}, "", "wallpaper: hold ends the session"},
        BadScriptCase{"HoldNotLastInTheFile", {"-f", "FILE"}, "hold\nwallpaper\n", "FILE:2: wallpaper: hold ends"},
        BadScriptCase{"CommandsBesideTheFile", {"-f", "FILE", "wallpaper"}, "", "wallpaper: with -f"},
        BadScriptCase{"LineTooLong", {"-f", "FILE"}, "text " + std::string(70000, 'a') + "\n",
                      "FILE:1: a line of more than 65536 bytes"},
        BadScriptCase{"EndlessFileIsNotTakenWhole", {"-f", "/dev/zero"}, "", "/dev/zero:1: a line of more than"},
        BadScriptCase{"CountWithoutEvents", {"wallpaper", "--count", "2"}, "", "wallpaper: --count goes with events"},
        BadScriptCase{"OptionsWithoutACommand", {"--until", "I", "--", "wallpaper"}, "", "options without a command"}),
    [](const auto &info) { return std::string(info.param.name); });

// A script of a million lines is judged whole, then run, in the memory of
// a few lines: none of its lines is kept once judged. (Kept, they took
// some 260 MB.)
TEST_F(ClientUictlTest, AScriptOfAMillionLinesRunsInTheMemoryOfALine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer holds freed memory back: the peak says nothing of what is kept";
#endif
  const std::string file = root_ + "/long.ui";
  constexpr int LINES = 1000000;
  {
    std::ofstream out(file);
    for (int k = 0; k < LINES; ++k) out << "wallpaper\n";
  }
  start({"-f", file});
  accept_client();
  const std::string got = read_to_end(conn_);
  Result r = finish();
  unlink(file.c_str());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got.size(), 5u * LINES);
  EXPECT_EQ(got.substr(0, 10), "W0000W0000");
  EXPECT_LT(r.max_rss_kb, 64 * 1024) << "a generous bound: a few MB are used";
}

// A script on a pipe is kept as text between its two readings, up to a
// limit that is said; nothing is sent.
TEST_F(ClientUictlTest, APipedScriptBeyondTheLimitIsRefused) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Lines that are good (long comments), a few more than the limit
    // holds, then the end.
    close(pipe_fds[0]);
    const std::string line = "wallpaper # " + std::string(60000, 'x') + "\n";
    for (size_t sent = 0; sent <= (size_t(17) << 20); sent += line.size())
      if (write(pipe_fds[1], line.data(), line.size()) < 0) _exit(0);
    _exit(0);
  }
  close(pipe_fds[1]);
  start({"-f", "/dev/stdin"}, "", pipe_fds[0]);
  close(pipe_fds[0]);
  Result r = finish();
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("uictl: /dev/stdin: more than 16777216 bytes of script that cannot be read twice"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(nobody_connected());
}

TEST_F(ClientUictlTest, AMissingScriptIsAFailure) {
  start({"-f", root_ + "/none.ui"});
  Result r = finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("uictl: cannot read " + root_ + "/none.ui"), std::string::npos) << r.err;
  EXPECT_TRUE(nobody_connected());
}

// ---------------------------------------------------------------------------
// Commands that wait, one after the other on the connection

// A packet that comes with the answer to 'get' is not lost to the events
// that follow: the session reads the connection with one parser.
TEST_F(ClientUictlTest, PacketsAfterAnAnswerGoToTheNextCommand) {
  start({"input", R"(<i1\n)", "--", "get", "--", "events", "--count", "2"});
  accept_client();
  EXPECT_EQ(clienttest::read_exactly(conn_, 9 + 5), "i0004<i1\nG0000");
  send_packets("K00011I000212K00012C0");  // the rest of the C comes later
  send_packets("0013");
  Result r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "12\nK 2\nC 3\n");
}

// The session stops at the first command that does not end well, with
// its status; nothing after it is sent.
TEST_F(ClientUictlTest, TheSessionStopsAtTheFirstFailure) {
  const struct {
    const char *name;
    std::vector<std::string> args;
    std::string packets;  // sent before the server closes
    int status;
    std::string out, err;
  } cases[] = {
      {"until, then the server closes", {"events", "--until", "I", "--", "wallpaper"}, "K00011", 1, "K 1\n",
       "closed the connection: no 'I' packet"},
      {"count without the type", {"events", "--until", "I", "--count", "2", "--", "wallpaper"}, "K00011K00012", 3,
       "K 1\nK 2\n", "uictl: no 'I' packet in 2 packets\n"},
      {"get timeout", {"get", "--timeout", "0", "--", "wallpaper"}, "", 3, "", "no typed text within 0 ms"},
      {"count within the timeout", {"events", "--count", "2", "--timeout", "0", "--", "wallpaper"}, "", 3, "",
       "uictl: fewer than 2 packets within 0 ms\n"},
  };
  for (const auto &c : cases) {
    start(c.args);
    accept_client();
    if (!c.packets.empty()) send_packets(c.packets);  // (uictl may have gone when none are awaited)
    if (c.status == 1) shutdown(conn_, SHUT_WR);
    Result r = finish();
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(read_to_end(conn_), c.args[0] == "get" ? "G0000" : "") << c.name << ": sent after the failure";
    close(conn_);
    conn_ = -1;
  }
}

// ---------------------------------------------------------------------------
// hold, and standard input as the script

// hold keeps the connection until standard input ends, or a signal.
TEST_F(ClientUictlTest, HoldKeepsTheConnectionUntilTheInputEndsOrASignal) {
  for (const bool by_signal : {false, true}) {
    start({"text", "x", "--", "hold"}, "", -1, /*keep_input=*/true);
    accept_client();
    EXPECT_EQ(clienttest::read_exactly(conn_, 6), "T0001x");
    EXPECT_FALSE(uictl_.ended(0));
    if (by_signal)
      kill(uictl_.pid, SIGTERM);
    else
      uictl_.close_input();
    Result r = finish();
    EXPECT_EQ(r.status, 0) << (by_signal ? "signal: " : "input: ") << r.err;
    EXPECT_EQ(read_to_end(conn_), "") << "the connection is closed";
    close(conn_);
    conn_ = -1;
    if (uictl_.input >= 0) uictl_.close_input();
  }
}

// Standard input at its end already (/dev/null, as a background job gets
// it) does not end hold: the server's close does, and is a failure.
TEST_F(ClientUictlTest, HoldOnDevNullEndsWhenTheServerCloses) {
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_fd, 0);
  start({"hold"}, "", null_fd);
  close(null_fd);
  accept_client();
  send_packets("K00011");  // passed over
  shutdown(conn_, SHUT_WR);
  Result r = finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("closed the connection"), std::string::npos) << r.err;
}

// Lines on standard input run as they come, on one connection, and only
// comments may follow hold.
TEST_F(ClientUictlTest, StandardInputRunsEachLineAsItComes) {
  start({"-f", "-"}, "", -1, /*keep_input=*/true);
  EXPECT_TRUE(nobody_connected()) << "connected before a command came";
  uictl_.write_input("input '<i1\\n'\n");
  accept_client();
  EXPECT_EQ(clienttest::read_exactly(conn_, 9), "i0004<i1\n");
  uictl_.write_input("get\n");
  EXPECT_EQ(clienttest::read_exactly(conn_, 5), "G0000");
  send_packets("I0002ab");
  EXPECT_EQ(clienttest::read_exactly(uictl_.out_fd, 3), "ab\n") << "get ran before the input ended";
  uictl_.write_input("hold\n# fine\n\n");
  EXPECT_FALSE(uictl_.ended(0));
  uictl_.write_input("text -\n");
  Result r = finish();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("uictl: stdin:6: hold ends the session"), std::string::npos) << r.err;
  EXPECT_EQ(read_to_end(conn_), "");
}

TEST_F(ClientUictlTest, StandardInputScriptTakesNoPayloadFromStandardInput) {
  start({"-f", "-"}, "wallpaper\ntext -\n");
  accept_client();
  EXPECT_EQ(read_to_end(conn_), "W0000");
  Result r = finish();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("uictl: stdin:2: text: \"-\" reads standard input"), std::string::npos) << r.err;
}

TEST_F(ClientUictlTest, HelpSaysAScreenLastsAsLongAsItsConnection) {
  start({"--help"});
  Result r = finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "uictl: a screen lasts as long as its connection, and one uictl run is one");
  for (const char *status : {"  0  ", "  1  ", "  2  ", "  3  "})
    EXPECT_NE(r.out.find(status), std::string::npos) << status;
}

}  // namespace
