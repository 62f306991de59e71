#include "sim/simulator/child_process.h"

#include "sim/exec_args.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simulator {

ChildProcess::~ChildProcess() {
  if (running()) stop(std::chrono::milliseconds(2000));
}

bool ChildProcess::start(const std::string &path, const std::vector<std::string> &args,
                         const std::vector<std::string> &env, int output_fd) {
  // Everything the child needs is built before the fork: after it, only
  // async-signal-safe calls are allowed in a threaded program.
  std::vector<std::string> environment = sim::environment_with(env);
  std::vector<char *> envp = sim::exec_pointers(environment);
  std::vector<std::string> argv_strings{path};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char *> argv = sim::exec_pointers(argv_strings);

  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the simulator died before prctl
    setpgid(0, 0);
    // The simulator blocks and ignores signals of its own; the program gets
    // the defaults, as when started from a shell.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (output_fd >= 0) {
      dup2(output_fd, STDOUT_FILENO);
      dup2(output_fd, STDERR_FILENO);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  return true;
}

bool ChildProcess::reap(int *status) {
  if (pid_ <= 0) return false;
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return false;
  pid_ = 0;  // ended, or (ECHILD) no longer ours
  if (status != nullptr) *status = r < 0 ? 0 : st;
  return true;
}

// The caller keeps SIGCHLD blocked, so sigtimedwait wakes as soon as the
// child ends; a SIGCHLD of another child only wakes it early.
int ChildProcess::stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return -1;
  int status = 0;
  if (reap(&status)) return status;
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);  // a stopped child (a debugger, SIGSTOP) takes its TERM at once
  const auto deadline = std::chrono::steady_clock::now() + grace;
  sigset_t chld;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  for (;;) {
    if (reap(&status)) return status;
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) break;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    sigtimedwait(&chld, nullptr, &ts);
  }
  kill(pid_, SIGKILL);
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = 0;
  return status;
}

std::string describe_wait_status(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return "ended (wait status " + std::to_string(status) + ")";
}

bool exited_cleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

}  // namespace simulator
