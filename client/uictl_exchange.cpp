// uictl's exchange with the server: connect, send the command, and print
// what comes back, as the command asks.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "client/escape.h"
#include "client/uiclient.h"
#include "client/uictl.h"

namespace uictl {
namespace {

void print_event(const uiclient_event &ev) {
  printf("%s %s\n", uiclient_escape(std::string_view(&ev.type, 1)).c_str(),
         uiclient_escape(ev.payload).c_str());
  fflush(stdout);
}

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The wait left until `deadline` (ms on the monotonic clock; -1 for none),
// as uiclient_read_event takes it.
int left_ms(int64_t deadline) {
  if (deadline < 0) return -1;
  int64_t left = deadline - now_ms();
  return left > 0 ? static_cast<int>(left) : 0;
}

int read_failed(const std::string &path) {
  if (errno == EPROTO)
    fprintf(stderr, "uictl: malformed packet from %s\n", path.c_str());
  else
    fprintf(stderr, "uictl: cannot read from %s: %s\n", path.c_str(), strerror(errno));
  return EXIT_FAILED;
}

// Prints packets until the server closes, a packet of type `until` comes
// (0 for none), or `timeout_ms` runs out (-1: never).
int listen_events(int fd, uiclient_parser *parser, char until, int timeout_ms,
                  const std::string &path) {
  const int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  uiclient_event ev;
  for (;;) {
    int r = uiclient_read_event(fd, parser, &ev, left_ms(deadline));
    if (r == 0) return EXIT_DONE;  // the server closed
    if (r < 0 && errno == ETIMEDOUT) {
      if (until == 0) return EXIT_DONE;  // listened for as long as asked
      fprintf(stderr, "uictl: no '%c' packet within %d ms\n", until, timeout_ms);
      return EXIT_TIMEOUT;
    }
    if (r < 0) return read_failed(path);
    print_event(ev);
    if (until != 0 && ev.type == until) return EXIT_DONE;
  }
}

// Waits for the 'I' packet that answers 'G' and prints its text; key
// packets that come meanwhile are passed over.
int await_input(int fd, uiclient_parser *parser, int timeout_ms, const std::string &path) {
  const int64_t deadline = now_ms() + timeout_ms;
  uiclient_event ev;
  for (;;) {
    int r = uiclient_read_event(fd, parser, &ev, left_ms(deadline));
    if (r == 0) {
      fprintf(stderr, "uictl: %s closed the connection\n", path.c_str());
      return EXIT_FAILED;
    }
    if (r < 0 && errno == ETIMEDOUT) {
      fprintf(stderr, "uictl: no typed text within %d ms\n", timeout_ms);
      return EXIT_TIMEOUT;
    }
    if (r < 0) return read_failed(path);
    if (ev.type == UICLIENT_EVENT_INPUT) {
      printf("%s\n", uiclient_escape(ev.payload).c_str());
      return EXIT_DONE;
    }
  }
}

}  // namespace

int run_command(const Command &cmd, const Request &req, const Sender &send) {
  std::string path = req.socket.empty() ? uiclient_socket_path() : req.socket;
  int fd = uiclient_connect(path.c_str());
  if (fd < 0) {
    fprintf(stderr, "uictl: cannot connect to %s: %s\n", path.c_str(), strerror(errno));
    return EXIT_FAILED;
  }

  int status = EXIT_DONE;
  uiclient_parser parser;
  if (send && send(fd) < 0) {
    fprintf(stderr, "uictl: cannot send to %s: %s\n", path.c_str(), strerror(errno));
    status = EXIT_FAILED;
  } else if (cmd.kind == KIND_GET) {
    status = await_input(fd, &parser, req.timeout_ms >= 0 ? req.timeout_ms : GET_TIMEOUT_MS, path);
  } else if (listens(cmd, req)) {
    status = listen_events(fd, &parser, req.until, req.timeout_ms, path);
  }
  close(fd);
  return status;
}

}  // namespace uictl
