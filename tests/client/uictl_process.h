// uictl as a child process: started with arguments and a standard input of
// the test's choosing, then waited for, with what it printed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char **environ;

namespace clienttest {

constexpr int SAFETY_MS = 5000;  // nothing here should take near this long

struct Result {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
  long max_rss_kb = 0;  // the most memory it held (getrusage's ru_maxrss)
};

// Everything `fd` gives until its end (or the safety time).
inline std::string read_to_end(int fd) {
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

// Whether process `pid` ends within `ms` (the safety time by default).
inline bool wait_for_exit(pid_t pid, int ms = SAFETY_MS) {
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  pollfd pfd{fd, POLLIN, 0};
  bool ended = poll(&pfd, 1, ms) == 1;
  close(fd);
  return ended;
}

class Uictl {
 public:
  ~Uictl() {
    if (pid > 0) {  // a test that failed half-way: uictl may still wait
      kill(pid, SIGKILL);
      finish();
    }
    if (input >= 0) close(input);
  }

  // Starts uictl with `args`. Its standard input is `text` (then closed),
  // the descriptor `input_fd` when one is given, or, with `keep_input`, a
  // pipe the test writes on through `input` and closes when it likes.
  void start(const std::vector<std::string> &args, const std::string &text = "", int input_fd = -1,
             bool keep_input = false) {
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
    ASSERT_EQ(posix_spawn(&pid, UICTL_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ASSERT_EQ(write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    if (keep_input)
      input = in[1];
    else
      close(in[1]);
    out_fd = out[0];
    err_fd = err[0];
  }

  void write_input(const std::string &text) {
    ASSERT_EQ(write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void close_input() {
    close(input);
    input = -1;
  }
  bool ended(int ms = 0) { return pid > 0 && wait_for_exit(pid, ms); }

  // Waits for uictl to end and takes what it printed.
  Result finish() {
    Result r;
    r.out = read_to_end(out_fd);
    r.err = read_to_end(err_fd);
    close(out_fd);
    close(err_fd);
    int status = 0;
    if (!wait_for_exit(pid)) {
      ADD_FAILURE() << "uictl did not end";
      kill(pid, SIGKILL);
    }
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.max_rss_kb = usage.ru_maxrss;
    pid = -1;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  pid_t pid = -1;
  int input = -1;  // with keep_input
  int out_fd = -1, err_fd = -1;
};

}  // namespace clienttest
