// Process entry of the user-interface server.
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "core/log.h"
#include "runtime/runtime.h"
#include "server/uisvr_init.h"

namespace {

constexpr const char *MODULE = "main";  // the source module of main's log line (a fixed text)

}  // namespace

int main(int argc, char **argv) {
  // Every trace line appears at once, also in a file or a pipe.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  setvbuf(stderr, nullptr, _IOLBF, 0);

  sched_param param{};
  param.sched_priority = 80;
  if (sched_setscheduler(getpid(), SCHED_RR, &param) < 0) log_print(STDERR_FILENO, "set scheduler failed: %m\n");
  signal(SIGCHLD, SIG_IGN);

  app_init(argc, argv, 0, "uisvr");
  // "sever" and the newline inside the message are fixed text: keep them.
  if (uisvr_init() < 0) SVR_LOG(MODULE, LOG_NOTICE, "UI sever initialize failed!\n");
  app_run();
  return 0;
}
