#include "testkit/child.h"

#include "sim/exec_args.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace uisvr::testkit::detail {

namespace {

using Clock = std::chrono::steady_clock;

// How often stop() looks whether the rest of a group has ended: those
// processes are not our children, so there is no event to wait on.
constexpr std::chrono::milliseconds GROUP_POLL{10};

// After the fork: only async-signal-safe calls. An exec failure is told to
// the parent as its errno through `report`, which closes on a good exec.
[[noreturn]] void exec_child(char *const *argv, char *const *envp, int log_fd, int report, pid_t parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the test process ended before prctl
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
  dup2(log_fd, STDOUT_FILENO);
  dup2(log_fd, STDERR_FILENO);
  execve(argv[0], argv, envp);
  int err = errno;
  ssize_t ignored = write(report, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// Whether a process of process group `group` still lives. A zombie does not
// count: an orphan's zombie waits for a reaper, and some inits never reap.
bool group_lives(pid_t group) {
  if (group <= 0) return false;  // kill(0) would be our own group
  if (kill(-group, 0) < 0 && errno == ESRCH) return false;
  DIR *proc = opendir("/proc");
  if (proc == nullptr) return true;
  bool lives = false;
  while (dirent *e = readdir(proc)) {
    if (!isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
    char path[300];
    snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
    char stat[512];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0) continue;
    stat[n] = '\0';
    // "pid (name) state ppid pgrp ...": the name may hold anything, even ')'.
    const char *after_name = strrchr(stat, ')');
    char state = 0;
    int ppid = 0, pgrp = 0;
    if (after_name == nullptr || sscanf(after_name + 1, " %c %d %d", &state, &ppid, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') {
      lives = true;
      break;
    }
  }
  closedir(proc);
  return lives;
}

}  // namespace

Child::~Child() {
  if (pid_ > 0 || group_ > 0) stop(std::chrono::milliseconds(2000));
}

void Child::start(const std::string &path, const std::vector<std::string> &args,
                  const std::vector<std::string> &env, int output_fd) {
  if (pid_ > 0) throw std::logic_error("a child is running already: " + path);
  if (group_ > 0) throw std::logic_error("the last child's group is not ended: " + path);
  // Everything the child needs is built before the fork.
  std::vector<std::string> environment = sim::environment_with(env);
  std::vector<char *> envp = sim::exec_pointers(environment);
  std::vector<std::string> argv_strings{path};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char *> argv = sim::exec_pointers(argv_strings);

  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) throw std::runtime_error(std::string("pipe: ") + strerror(errno));
  sim::UniqueFd report_read(report[0]), report_write(report[1]);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
  if (pid == 0) exec_child(argv.data(), envp.data(), output_fd, report_write.get(), parent);
  setpgid(pid, pid);  // as the child does: whichever comes first, no signal misses the group
  pid_ = pid;
  group_ = pid;
  status_ = -1;
  pidfd_.reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  report_write.reset();

  int err = 0;
  ssize_t n;
  do n = read(report_read.get(), &err, sizeof err);
  while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof err)) {
    stop(std::chrono::milliseconds(1000));
    throw std::runtime_error("cannot run " + path + ": " + strerror(err));
  }
  if (!pidfd_) {
    stop(std::chrono::milliseconds(1000));
    throw std::runtime_error(std::string("pidfd_open: ") + strerror(errno));
  }
}

bool Child::running() {
  if (pid_ <= 0) return false;
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return true;
  status_ = r < 0 ? 0 : st;  // ECHILD: reaped elsewhere (SIGCHLD ignored)
  pid_ = 0;
  pidfd_.reset();
  // An empty group frees its number for another; a group with members keeps it.
  if (group_ > 0 && kill(-group_, 0) < 0 && errno == ESRCH) group_ = 0;
  return false;
}

bool Child::wait_end(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{pidfd_.get(), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()) + 1);
  }
  return true;
}

int Child::stop(std::chrono::milliseconds grace) {
  const bool started = pid_ > 0;
  if (started) running();
  const pid_t group = group_;  // running() forgets a group that has emptied
  if (group > 0 && group_lives(group)) {
    const auto deadline = Clock::now() + grace;
    kill(-group, SIGTERM);
    if (pid_ > 0) wait_end(grace);
    while (group_lives(group) && Clock::now() < deadline) poll(nullptr, 0, static_cast<int>(GROUP_POLL.count()));
    kill(-group, SIGKILL);
  }
  if (pid_ > 0) {
    int st = 0;
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    status_ = st;
    pid_ = 0;
    pidfd_.reset();
  }
  group_ = 0;
  return started ? status_ : -1;
}

std::string describe_status(int status) {
  if (status < 0) return "still running";
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return "ended (wait status " + std::to_string(status) + ")";
}

}  // namespace uisvr::testkit::detail
