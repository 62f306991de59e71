// A program the simulator runs as a child: the server, the demo application.
//
// The child is tied to the simulator: it gets SIGKILL when the simulator dies
// (PR_SET_PDEATHSIG), so none is ever left behind, even after a crash. That
// signal follows the thread that forked, not the process, so start() must be
// called from a thread that lives as long as the simulator (its main thread).
// The child runs in a process group of its own, so a Ctrl-C at the terminal
// reaches only the simulator, which then ends its children in order.
//
// The caller blocks SIGCHLD and waits for it (signalfd, sigtimedwait); reap()
// collects an exit without blocking.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace simulator {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // stops a child still running
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  // Starts `path` with `args` (argv[1] on) and the simulator's environment
  // plus `env` ("NAME=value", replacing a variable of the same name).
  // Standard output and error go to `output_fd` when it is not -1. Returns
  // false with errno when the fork fails; a program that cannot be executed
  // exits at once with status 127.
  bool start(const std::string &path, const std::vector<std::string> &args,
             const std::vector<std::string> &env, int output_fd = -1);

  pid_t pid() const { return pid_; }  // 0 when not running
  bool running() const { return pid_ > 0; }

  // Collects the child's exit if it has ended: true then, with the wait
  // status in *status (may be null), and the child is no longer running.
  bool reap(int *status);

  // SIGTERM, then SIGKILL when it has not ended within `grace`; always
  // collects the child. The wait status, or -1 when nothing was running.
  int stop(std::chrono::milliseconds grace);

 private:
  pid_t pid_ = 0;
};

// "exited with status 0", "killed by signal 9 (Killed)".
std::string describe_wait_status(int status);
// The child exited with status 0.
bool exited_cleanly(int status);

}  // namespace simulator
