// Runs a case of the kit's own tests in a process of its own, as an
// application's test would run: a case that fails on purpose, or one whose
// output or files another test checks.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char **environ;

namespace kit_tests {

// `argv` (the program first) with this process's environment and `env`
// ("NAME=value") over it, standard output and error into `out`; its wait
// status, or -1 when it has not ended within `bound` (then it is killed).
inline int run_case(std::vector<std::string> argv, const std::vector<std::string> &env, const std::string &out,
                    std::chrono::milliseconds bound) {
  std::vector<std::string> all = env;
  for (char **e = environ; *e != nullptr; ++e) {
    const std::string have(*e);
    bool over = false;
    for (const std::string &mine : env) over |= have.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
    if (!over) all.push_back(have);
  }
  std::vector<char *> envp, args;
  for (std::string &s : all) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (std::string &s : argv) args.push_back(s.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd p{pidfd, POLLIN, 0};
  const bool ended = pidfd >= 0 && poll(&p, 1, static_cast<int>(bound.count())) == 1;
  if (pidfd >= 0) close(pidfd);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return ended ? status : -1;
}

}  // namespace kit_tests
