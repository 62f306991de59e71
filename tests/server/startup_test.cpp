// Start-up: the failed keypad, the system configuration, the real binary.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>

#include "tests/support/server_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Checks how the server starts on a simulated device root, first inside the test process and then
// as a separate executable. Each fixture describes its root through root_options(), which has to
// be settled before the base SetUp() runs, because start-up reads the root. The tests then compare
// init_result, the fields of ctx and getsyscfg() with what that root held. BinaryTest instead
// forks the program and can judge it only from outside, by its standard error, its socket and
// whether it is still running.
class NoKeypadTest : public uitest::ServerTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o;
    o.keypad = false;
    return o;
  }
  void SetUp() override {
    // The capture has to begin before the base SetUp(), since the error is printed during start-up
    // and would otherwise be missed.
    CaptureStderr();
    ServerTest::SetUp();
    log = GetCapturedStderr();
  }
  std::string log;
};

TEST_F(NoKeypadTest, StartUpFailsAndClientsAreStillServed) {
  EXPECT_EQ(init_result, -1);
  EXPECT_NE(log.find("SYS ERROR: No such file or directory"), std::string::npos) << log;
  EXPECT_EQ(ctx->char_timer, 0);
  EXPECT_EQ(ctx->fcn_timer, 0);
  EXPECT_EQ(ctx->backlight_auto, 0);
  auto client = connect();
  EXPECT_EQ(ctx->base_conn, ctx->fg_conn);
}

class StartUpTest : public uitest::ServerTest {};

TEST_F(StartUpTest, OpensTheKeypadAndCreatesTheTimersStopped) {
  EXPECT_EQ(init_result, 0);
  EXPECT_TRUE(root->keypad().wait_connected());
  EXPECT_NE(ctx->char_timer, 0);
  EXPECT_NE(ctx->scroll_timer, 0);
  EXPECT_NE(ctx->fcn_timer, 0);
  EXPECT_NE(ctx->backlight_timer, 0);
  EXPECT_EQ(ctx->backlight_auto, 1);
  EXPECT_EQ(ctx->fg_conn, nullptr);
  EXPECT_EQ(ctx->base_conn, nullptr);
}

class SyscfgTest : public uitest::ServerTest {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o;
    // UPTIME_COUNTER is present with no value, so that a key set to nothing (an empty string) can
    // be told from a key that is absent (a null pointer).
    o.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}, {"UPTIME_COUNTER", ""}, {"KP_TYPE", "2"}, {"VENID", "qmx"}};
    return o;
  }
};

TEST_F(SyscfgTest, KeysTheFixtureWroteAreRead) {
  EXPECT_STREQ(getsyscfg("SIP_LOCAL_PHONE_NUM"), "305");
  EXPECT_STREQ(getsyscfg("UPTIME_COUNTER"), "");
  EXPECT_EQ(getsyscfg("BOOT_CYCLE_COUNTER"), nullptr);
  EXPECT_EQ(getsyscfg("SIP_LOCAL"), nullptr);  // a prefix is not the key
  EXPECT_EQ(ctx->kp_type, 2);
  EXPECT_EQ(ctx->venid_qmx, 1);
}

TEST_F(SyscfgTest, AChangedAreaIsSeenAtTheNextLookUp) {
  // The new set replaces the old one instead of merging with it, so VENID, written by the fixture,
  // is null afterwards.
  root->set_syscfg({{"SIP_LOCAL_PHONE_NUM", "4711"}, {"PLAIN", "bare value"}});
  EXPECT_STREQ(getsyscfg("SIP_LOCAL_PHONE_NUM"), "4711");
  EXPECT_STREQ(getsyscfg("VENID"), nullptr);
}

// Without any registry, or with a blank one, every key is unset, silently.
struct BlankCase {
  const char *name;
  size_t syscfg_size;
};
void PrintTo(const BlankCase &c, std::ostream *os) { *os << c.name; }


class BlankSyscfgTest : public uitest::ServerTest, public ::testing::WithParamInterface<BlankCase> {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o;
    o.syscfg = GetParam().syscfg_size;
    return o;
  }
};

TEST_P(BlankSyscfgTest, EveryKeyIsUnsetAndNothingIsPrinted) {
  // Capturing starts only here, so the check covers the look-up and not what start-up printed.
  CaptureStderr();
  EXPECT_EQ(getsyscfg("SIP_LOCAL_PHONE_NUM"), nullptr);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(ctx->kp_type, 0);
  EXPECT_EQ(ctx->venid_qmx, 0);
}

INSTANTIATE_TEST_SUITE_P(States, BlankSyscfgTest,
                         ::testing::Values(BlankCase{"Missing", 0}, BlankCase{"Blank", 64 * 1024}),
                         [](const auto &info) { return std::string(info.param.name); });

struct KeypadSetting {
  const char *name;
  const char *kp_type;
  const char *venid;
  int want_type;
  int want_qmx;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const KeypadSetting &c, std::ostream *os) { *os << c.name; }


class KeypadSettingTest : public uitest::ServerTest, public ::testing::WithParamInterface<KeypadSetting> {
 protected:
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o;
    o.syscfg_keys = {{"KP_TYPE", GetParam().kp_type}, {"VENID", GetParam().venid}};
    return o;
  }
};

// The body triggers nothing itself: start-up has already filled both fields. "12" must give 0, so
// a reader that looked only at the first digit would fail with 1; "QMX" and "qmx2" show that the
// vendor has to match exactly.
TEST_P(KeypadSettingTest, IsRecorded) {
  EXPECT_EQ(ctx->kp_type, GetParam().want_type);
  EXPECT_EQ(ctx->venid_qmx, GetParam().want_qmx);
}

INSTANTIATE_TEST_SUITE_P(Values, KeypadSettingTest,
                         ::testing::Values(KeypadSetting{"Type0Qmx", "0", "qmx", 0, 1},
                                           KeypadSetting{"Type1VendorCaseMatters", "1", "QMX", 1, 0},
                                           KeypadSetting{"Type3IsUnknown", "3", "qmx2", 0, 0},
                                           KeypadSetting{"Type12IsUnknown", "12", "", 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The real binary, started by hand on a device root.
class BinaryTest : public ::testing::Test {
 protected:
  void start(sim::DeviceRootOptions options) {
    root = std::make_unique<sim::DeviceRoot>(options);  // sets UISVR_ROOT for the child
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(err[1], 2);
      close(err[0]);
      close(err[1]);
      execl(UISVR_BINARY, UISVR_BINARY, static_cast<char *>(nullptr));
      // Reached only if execl fails. _exit leaves without running the test program's exit handlers
      // or flushing its copied buffers a second time.
      _exit(127);
    }
    // With the parent's write end closed, read() reports end of file once the child is gone, and
    // wait_for_log() need not sit out its timeout.
    close(err[1]);
    stderr_fd = err[0];
  }
  void TearDown() override {
    // pid stays -1 if start() never forked, and kill(-1, ...) would signal every process the user
    // may signal.
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (stderr_fd >= 0) close(stderr_fd);
  }
  // Reads the child's standard error until `text` appears (or 10 s pass).
  bool wait_for_log(const std::string &text) {
    // The whole log is searched after each read, so text split across two reads is still found.
    // The 10 s limit applies to each poll and starts afresh whenever output arrives.
    while (log.find(text) == std::string::npos) {
      pollfd p{stderr_fd, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
      char buf[512];
      ssize_t n = read(stderr_fd, buf, sizeof(buf));
      if (n <= 0) return false;
      log.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  // A stream connect succeeds as soon as the socket listens, even before the server accepts it.
  bool can_connect() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", root->file("/tmp/uisvr.0").c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    close(fd);
    return ok;
  }
  std::unique_ptr<sim::DeviceRoot> root;
  pid_t pid = -1;
  int stderr_fd = -1;
  std::string log;
};

TEST_F(BinaryTest, ListensOnTheSocketUnderTheDeviceRoot) {
  start({});
  // The keypad is opened after the socket listens.
  ASSERT_TRUE(root->keypad().wait_connected());
  EXPECT_TRUE(can_connect());
}

TEST_F(BinaryTest, WithoutTheKeypadReportsTheFailedStartAndStillAcceptsClients) {
  sim::DeviceRootOptions options;
  options.keypad = false;
  start(options);
  // There is no keypad connection to wait for here, so this message marks the point at which
  // start-up has got far enough to test the socket.
  ASSERT_TRUE(wait_for_log("UI sever initialize failed!")) << log;
  EXPECT_NE(log.find("SYS ERROR: No such file or directory"), std::string::npos) << log;
  EXPECT_TRUE(can_connect());
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);  // still running
}

}  // namespace
