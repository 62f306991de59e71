// uictl's hold: the last command of a session, which keeps the connection,
// and with it the screen, until the input ends or a signal comes.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/uictl.h"

namespace uictl {
namespace {

constexpr int KEEP_WAITING = -1;

// Whether standard input is something that ends when its writer is done
// (a pipe, a socket, a terminal): a file or /dev/null, as a shell gives a
// job in the background, is at its end already.
bool input_can_end() {
  struct stat st{};
  if (fstat(STDIN_FILENO, &st) < 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(STDIN_FILENO);
}

// What came on the connection: passed over; its end is the server's close.
int take_server(int fd, const std::string &path) {
  char scrap[512];
  const ssize_t n = read(fd, scrap, sizeof(scrap));
  if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN))) return KEEP_WAITING;
  if (n == 0)
    fprintf(stderr, "uictl: %s closed the connection\n", path.c_str());
  else
    fprintf(stderr, "uictl: cannot read from %s: %s\n", path.c_str(), strerror(errno));
  return EXIT_FAILED;
}


// The lines that came on standard input, when it holds the commands: only
// blank and comment lines may follow hold.
int check_script(LineReader *script, int *line_no) {
  std::vector<std::string> words;
  std::string error;
  for (;;) {
    const size_t nl = script->buf.find('\n', script->start);
    if (nl == std::string::npos && !(script->ended && script->start < script->buf.size())) break;
    const std::string line = script->buf.substr(script->start, nl == std::string::npos ? nl : nl - script->start);
    script->start = nl == std::string::npos ? script->buf.size() : nl + 1;
    ++*line_no;
    if (!split_line(line, &words, &error) || !words.empty())
      return bad_usage("stdin:" + std::to_string(*line_no) + ": ", nullptr,
                       "hold ends the session: no command may follow it");
  }
  return script->ended ? EXIT_DONE : KEEP_WAITING;
}

// What came on standard input: passed over, or checked when it holds the
// commands.
int take_input(LineReader *script, int *line_no) {
  char chunk[4096];
  const ssize_t n = read(STDIN_FILENO, chunk, sizeof(chunk));
  if (n < 0) return errno == EINTR || errno == EAGAIN ? KEEP_WAITING : EXIT_DONE;
  if (script == nullptr) return n == 0 ? EXIT_DONE : KEEP_WAITING;
  if (n == 0) script->ended = true;
  script->buf.erase(0, script->start);
  script->start = 0;
  script->buf.append(chunk, static_cast<size_t>(n));
  return check_script(script, line_no);
}

bool signals_blocked = false;
sigset_t hold_set, old_mask;  // the signals that end hold; the mask before

}  // namespace

void block_hold_signals() {
  if (signals_blocked) return;
  sigemptyset(&hold_set);
  sigaddset(&hold_set, SIGINT);
  sigaddset(&hold_set, SIGTERM);
  sigaddset(&hold_set, SIGHUP);
  sigprocmask(SIG_BLOCK, &hold_set, &old_mask);
  signals_blocked = true;
}

int hold_connection(int fd, const std::string &path, LineReader *script, int *line_no) {
  const bool watch_input = script != nullptr || input_can_end();
  block_hold_signals();
  const int sfd = signalfd(-1, &hold_set, SFD_CLOEXEC);
  if (sfd < 0) {
    fprintf(stderr, "uictl: hold: signalfd: %s\n", strerror(errno));
    return EXIT_FAILED;
  }
  int status = script != nullptr ? check_script(script, line_no) : KEEP_WAITING;
  while (status == KEEP_WAITING) {
    pollfd p[3] = {{sfd, POLLIN, 0}, {fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(p, watch_input ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      fprintf(stderr, "uictl: hold: poll: %s\n", strerror(errno));
      status = EXIT_FAILED;
    } else if (p[0].revents != 0) {
      signalfd_siginfo info{};  // taken, so that it is not delivered once unblocked
      (void)!read(sfd, &info, sizeof(info));
      status = EXIT_DONE;
    } else if (p[1].revents != 0) {
      status = take_server(fd, path);
    } else if (p[2].revents != 0) {
      status = take_input(script, line_no);
    }
  }
  close(sfd);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  signals_blocked = false;
  return status;
}

}  // namespace uictl
