// Applications that make the kit's work hard: one that floods its output,
// one that forks and ignores SIGTERM; and where the kit makes its roots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <uisvr/testkit.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/tests/flood_figures.h"
#include "testkit/tests/run_case.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using uisvr::testkit::Terminal;
using uisvr::testkit::TerminalOptions;

// Sets an environment variable for one scope (unset: nullptr).
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const char *value) : name_(name) {
    const char *old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char *name_;
  bool had_ = false;
  std::string old_;
};

class HostileAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/uisvr-hostile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    scratch = tmpl;
  }
  void TearDown() override { fs::remove_all(scratch); }
  std::string scratch;
};

// Whether `pid` is a process that runs; a zombie has ended (an orphan's
// zombie may wait long for a reaper).
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

// Polls until `pid` has ended, at most `bound`.
bool ends_within(pid_t pid, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (alive(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    poll(nullptr, 0, 10);
  }
  return true;
}

TEST_F(HostileAppTest, RootsAreMadeUnderTmpdir) {
  const std::string tmpdir = scratch + "/tmp";
  fs::create_directory(tmpdir);
  std::string root;
  {
    ScopedEnv env("TMPDIR", tmpdir.c_str());
    Terminal term;
    root = term.root();
    EXPECT_EQ(fs::path(root).parent_path(), fs::path(tmpdir));
    EXPECT_TRUE(fs::exists(term.file("/dev/glcd")));
  }
  EXPECT_FALSE(fs::exists(root)) << root;
  EXPECT_TRUE(fs::is_empty(tmpdir));
  struct Case {
    std::string tmpdir;
    std::string says;
  };
  const Case refused[] = {
      {scratch + "/missing", "cannot make a device root in " + scratch + "/missing"},
      {scratch + "/" + std::string(100, 'x'), "is too long for the terminal's sockets"},  // 108 bytes at most
  };
  for (const Case &c : refused) {
    ScopedEnv env("TMPDIR", c.tmpdir.c_str());
    try {
      Terminal term;
      ADD_FAILURE() << "a root in " << term.root();
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// The application starts a child that ignores SIGTERM as it does, and
// either waits or ends by itself: the child must not outlive the terminal.
TEST_F(HostileAppTest, WhatTheApplicationStartedEndsWithTheTerminal) {
  struct Case {
    const char *then;  // what the application does once its child runs
    bool wait_exit;    // the test waits for the application's end first
  };
  const Case cases[] = {{"exec sleep 301", false}, {"exit 0", true}};
  for (const Case &c : cases) {
    TerminalOptions options;
    options.stop_grace = std::chrono::milliseconds(300);
    pid_t child = 0;
    {
      Terminal term(options);
      term.start_app("/bin/sh", {"-c", std::string("trap '' TERM; sleep 300 & printf 'pid %s;' $! > "
                                                   "\"$UISVR_ROOT/tmp/svcctl\"; ") +
                                           c.then});
      // The pid is waited for with a bound of its own (5 s).
      auto told = [&] { return term.svcctl().find(';') != std::string::npos; };
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!term.wait_until(told) && std::chrono::steady_clock::now() < end) {
      }
      ASSERT_TRUE(told()) << c.then;
      child = static_cast<pid_t>(atoi(term.svcctl().c_str() + 4));
      ASSERT_GT(child, 0) << term.svcctl();
      if (c.wait_exit) {
        EXPECT_EQ(term.wait_app_exit(), 0) << c.then;
      }
      EXPECT_TRUE(alive(child)) << c.then;
    }
    EXPECT_TRUE(ends_within(child, std::chrono::seconds(10)))
        << c.then << ": the application's child " << child << " outlived the terminal";
    if (child > 0 && alive(child)) kill(child, SIGKILL);
  }
}

// Runs the flood case in a process of its own, with TMPDIR set to `tmpdir`
// and its output in `out`; its wait status, or -1 when it has not ended
// within `bound` (then it is killed).
int run_flood_case(const std::string &tmpdir, const std::string &out, std::chrono::milliseconds bound) {
  return kit_tests::run_case({UISVR_FLOOD_CASE}, {"TMPDIR=" + tmpdir, "UISVR_KIT_FLOOD_CASE=1"}, out, bound);
}

// The number after `label` at a line's start in `text`; -1 when missing.
long long figure(const std::string &text, const std::string &label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size());
}

// An application floods its output while a wait fails: the test process
// and the root stay small, the log keeps both of its ends and says what it
// cut, and the failure shows the end of the output.
TEST_F(HostileAppTest, AFloodingApplicationCostsTheTestLittle) {
  namespace flood = uisvr::testkit::flood;
  const std::string tmpdir = scratch + "/tmp";
  fs::create_directory(tmpdir);
  const std::string out_path = scratch + "/flood-case.txt";
  const int status = run_flood_case(tmpdir, out_path, std::chrono::seconds(120));
  std::string out;
  {
    std::ifstream in(out_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str().substr(0, 256 * 1024);
  }
  struct ShowOnFailure {
    const std::string &out;
    ~ShowOnFailure() {
      if (::testing::Test::HasFailure()) fprintf(stderr, "--- the flood case's output:\n%s", out.c_str());
    }
  } show{out};
  ASSERT_NE(status, -1) << "the flood case did not end in 120 s";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);

  // Its one failure is the intended one.
  size_t failures = 0;
  for (size_t at = out.find(": Failure\n"); at != std::string::npos; at = out.find(": Failure\n", at + 1)) ++failures;
  EXPECT_EQ(failures, 1u);
  EXPECT_NE(out.find(flood::INTENDED_FAILURE), std::string::npos);

  const size_t root_at = out.find(flood::ROOT_SAYS);
  ASSERT_NE(root_at, std::string::npos);
  EXPECT_EQ(out.compare(root_at + strlen(flood::ROOT_SAYS), tmpdir.size() + 1, tmpdir + "/"), 0);
  const long long disk = figure(out, flood::ROOT_DISK_SAYS), rss = figure(out, flood::PEAK_RSS_SAYS);
  EXPECT_GT(disk, 0);
  EXPECT_LT(disk, 64ll * 1024 * 1024);
  EXPECT_GT(rss, 0);
  EXPECT_LT(rss, 192ll * 1024) << "peak RSS, kB";
  EXPECT_TRUE(fs::is_empty(tmpdir));

  // The end of the application's output, with what its log cut.
  const std::string says = "--- the application's output ends (" + std::to_string(flood::WRITTEN) +
                           " bytes in all; its log ";
  const size_t end_at = out.find(says);
  ASSERT_NE(end_at, std::string::npos);
  const std::string cut = "left out " + std::to_string(flood::CUT) + " of them):\n";
  const size_t cut_at = out.find(cut, end_at);
  ASSERT_NE(cut_at, std::string::npos);
  const size_t end_end = out.find("--- the server's output ends", cut_at);
  ASSERT_NE(end_end, std::string::npos);
  const std::string end = out.substr(cut_at + cut.size(), end_end - cut_at - cut.size());
  EXPECT_EQ(end.size(), 40 * 2 + 8) << end;  // the last 40 lines: 39 of "y" and "last-line"
  EXPECT_EQ(end.substr(end.size() - strlen(flood::LAST_LINE)), flood::LAST_LINE) << end;
}

}  // namespace
