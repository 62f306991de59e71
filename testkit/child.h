// A program the test kit runs as a child: the server, the application under
// test.
//
// The child leads a process group of its own, so that its end takes what it
// started with it: stop() signals the whole group, and waits for the group,
// not only for the child. The child gets SIGKILL when the thread that started
// it ends (PR_SET_PDEATHSIG), so a test process that crashes leaves none of
// the children it started itself behind.
// Its end is watched through a pidfd, so waiting for it never polls and
// never touches SIGCHLD, which the test process may use for itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/socket_util.h"

namespace uisvr::testkit::detail {

class Child {
 public:
  Child() = default;
  ~Child();  // stops a child still running
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  // Starts `path` with `args` (argv[1] on), this process's environment with
  // `env` ("NAME=value") set on top, standard output and error on `output_fd`.
  // Throws std::runtime_error when it cannot be executed, std::logic_error
  // while a child or its group runs.
  void start(const std::string &path, const std::vector<std::string> &args,
             const std::vector<std::string> &env, int output_fd);

  // Whether it runs; reaps it when it has ended.
  bool running();
  // A descriptor that turns readable when the child ends; -1 when none.
  int end_fd() const { return pidfd_.get(); }
  // The wait status of the ended child, -1 while it runs or before a start.
  int status() const { return status_; }
  // SIGTERM to its process group, then SIGKILL to what of the group still
  // lives after `grace`; reaps the child. Also ends what the child left in
  // its group when it has ended by itself. The child's wait status, or -1
  // when the child was not running.
  int stop(std::chrono::milliseconds grace);
  // Waits for its end, at most `timeout`; true when it has ended (reaped).
  bool wait_end(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = 0;   // the child while it is not reaped
  pid_t group_ = 0;  // its process group until stop() has ended it
  sim::UniqueFd pidfd_;
  int status_ = -1;
};

// "exited with status 0", "killed by signal 9 (Killed)".
std::string describe_status(int status);

}  // namespace uisvr::testkit::detail
