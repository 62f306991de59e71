// The test kit's own promises: terminals one after another in one process,
// a clean end (children reaped, root removed, UISVR_ROOT as before), the
// server's clock driven over the socket, keys by name, and a failed
// comparison that leaves its pictures where it says.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <uisvr/testkit.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/picture.h"

namespace {

namespace fs = std::filesystem;
using uisvr::testkit::Area;
using uisvr::testkit::Terminal;
using uisvr::testkit::TerminalOptions;

// A scratch folder of this test, outside any terminal's root.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/uisvr-kit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    scratch = tmpl;
  }
  void TearDown() override { fs::remove_all(scratch); }

  // An application that tells its pid on the service controller's FIFO
  // ("pid N;", which wakes the terminal's waits), then waits; `ignore_term`:
  // it ignores SIGTERM.
  std::string pid_app(const std::string &name, bool ignore_term) {
    std::string script = scratch + "/" + name + ".sh";
    std::ofstream(script) << "#!/bin/sh\n"
                          << (ignore_term ? "trap '' TERM\n" : "")
                          << "printf 'pid %s;' $$ > \"$UISVR_ROOT/tmp/svcctl\"\nexec sleep 600\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  // The pid the application told, 0 when none came in time.
  // Polls with a bound of its own (5 s), not the terminal's wait timeout,
  // which a test may shorten to make the kill after TERM come early.
  static pid_t told_pid(Terminal &term) {
    auto told = [&] { return term.svcctl().find(';') != std::string::npos; };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!term.wait_until(told))
      if (std::chrono::steady_clock::now() > end) return 0;
    return static_cast<pid_t>(atoi(term.svcctl().c_str() + 4));
  }
  static bool exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

  std::string scratch;
};

TEST_F(KitTest, TerminalsFollowOneAnotherAndEndCleanly) {
  const char *before = getenv("UISVR_ROOT");
  const std::string saved = before != nullptr ? before : "";
  for (int round = 0; round < 2; ++round) {
    std::string root;
    pid_t app = 0;
    {
      Terminal term;
      root = term.root();
      EXPECT_TRUE(fs::exists(term.file("/dev/glcd")));
      EXPECT_EQ(term.backlight(), 1);
      EXPECT_EQ(term.clock_ms(), 0) << "round " << round;  // each server's clock starts at 0
      term.start_app(pid_app("app", false));
      app = told_pid(term);
      ASSERT_GT(app, 0);
      EXPECT_TRUE(term.app_running());
    }
    EXPECT_FALSE(fs::exists(root)) << root;
    EXPECT_FALSE(exists(app)) << "the application (pid " << app << ") was left running or unreaped";
    const char *now = getenv("UISVR_ROOT");
    EXPECT_EQ(now != nullptr ? now : "", saved);
  }
}

TEST_F(KitTest, AnApplicationThatIgnoresTermIsKilled) {
  TerminalOptions options;
  options.stop_grace = std::chrono::milliseconds(300);
  pid_t app = 0;
  {
    Terminal term(options);
    term.start_app(pid_app("stubborn", true));
    app = told_pid(term);
    ASSERT_GT(app, 0);
    EXPECT_THROW(term.start_app(pid_app("second", false)), std::runtime_error);
  }
  EXPECT_FALSE(exists(app));
}

TEST_F(KitTest, TheClockMovesOnlyWhenAdvanced) {
  Terminal term;
  EXPECT_EQ(term.advance(250), 250);
  EXPECT_EQ(term.advance(0), 250);
  EXPECT_EQ(term.advance(86400000), 86400250);
  EXPECT_THROW(term.advance(-1), std::invalid_argument);
  EXPECT_THROW(term.advance(86400001), std::invalid_argument);
  EXPECT_EQ(term.clock_ms(), 86400250);
}

TEST_F(KitTest, ServersThatCannotRunAreReported) {
  struct Case {
    std::string server;
    std::string says;
  };
  const Case cases[] = {
      {scratch + "/no-such-server", "cannot run"},
      {"/bin/false", "did not connect to the clock socket (server exited with status 1)"},
  };
  for (const Case &c : cases) {
    TerminalOptions options;
    options.server = c.server;
    try {
      Terminal term(options);
      ADD_FAILURE() << c.server << " was taken for a server";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// UISVR_TESTKIT_SERVER names the server instead of the installed one;
// TerminalOptions::server wins over both.
TEST_F(KitTest, TheServerIsChosenByOptionThenEnvironment) {
  const std::string env_server = scratch + "/env-server";
  setenv("UISVR_TESTKIT_SERVER", env_server.c_str(), 1);
  try {
    Terminal term;
    ADD_FAILURE() << "the installed server was started, not $UISVR_TESTKIT_SERVER";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("cannot run " + env_server), std::string::npos) << e.what();
  }
  TerminalOptions options;
  options.server = options.installed_server;
  {
    Terminal term(options);
    EXPECT_EQ(term.clock_ms(), 0);
  }
  unsetenv("UISVR_TESTKIT_SERVER");
}

TEST_F(KitTest, KeysByName) {
  struct Case {
    const char *name;
    int scan;
  };
  const Case cases[] = {{"1", 0x53},         {"0", 0x22},     {"#", 0x21},    {"hash", 0x21},     {"*", 0x23},
                        {"Star", 0x23},      {"select", 0x11}, {"OK", 0x11},   {"clear", 0x12},    {"fcn", 0x73},
                        {"reset", 0x03},     {"softleft", 0x61}, {"SoftRight", 0x62}, {"left", 0x72}, {"right", 0x71},
                        {"V", 0x13},         {"yes", 0x02},   {"selectx", -1}, {"sel", -1},        {"", -1}};
  for (const Case &c : cases) EXPECT_EQ(uisvr::testkit::key_scan_code(c.name), c.scan) << c.name;
  Terminal term;
  EXPECT_THROW(term.tap("enter"), std::invalid_argument);
}

TEST_F(KitTest, AFailureSaysThatTheApplicationHasEnded) {
  Terminal term;
  EXPECT_EQ(term.wait_app_exit(), -1);  // none started
  term.start_app("/bin/sh", {"-c", "exit 3"});
  const int status = term.wait_app_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  ::testing::AssertionResult r = term.matches_png(scratch + "/missing.png");
  EXPECT_NE(std::string(r.message()).find("the application has ended (exited with status 3)"), std::string::npos)
      << r.message();
  EXPECT_EQ(std::string(r.message()).find("the server has ended"), std::string::npos) << r.message();
}

TEST_F(KitTest, OneTerminalAtATime) {
  auto first = std::make_unique<Terminal>();
  EXPECT_THROW(Terminal second, std::logic_error);
  EXPECT_TRUE(fs::exists(first->file("/dev/glcd")));  // the second left the first alone
  first.reset();
  Terminal third;
  EXPECT_EQ(third.clock_ms(), 0);
}

TEST_F(KitTest, AFailedComparisonLeavesItsPictures) {
  TerminalOptions options;
  options.output_dir = scratch + "/out";
  Terminal term(options);
  pic::Image white{160, 128, std::vector<uint32_t>(160 * 128, 0xffffff)};
  ASSERT_TRUE(pic::write_png(scratch + "/white.png", white, nullptr));

  ::testing::AssertionResult r = term.matches_png(scratch + "/white.png");
  EXPECT_FALSE(r);
  const std::string base = scratch + "/out/white";
  EXPECT_NE(std::string(r.message()).find(base + ".actual.png"), std::string::npos) << r.message();
  pic::Image actual, diff;
  ASSERT_TRUE(pic::read_png(base + ".actual.png", &actual, nullptr));
  ASSERT_TRUE(pic::read_png(base + ".diff.png", &diff, nullptr));
  EXPECT_TRUE(term.matches_png(base + ".actual.png"));  // the panel as it was
  // Nothing is compared inside an ignored area.
  EXPECT_TRUE(term.matches_png(scratch + "/white.png", {Area{0, 0, 160, 128}}));
  EXPECT_FALSE(term.matches_png(scratch + "/white.png", {Area{0, 0, 160, 127}}));
  EXPECT_FALSE(term.matches_png(scratch + "/missing.png"));
}

}  // namespace
