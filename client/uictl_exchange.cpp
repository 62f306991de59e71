// uictl's exchange with the server: connect, send one command, and print
// what comes back, as the command asks.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "client/escape.h"
#include <uisvr/uiclient.h>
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

// What events waited for, for the message when it did not come.
std::string awaited(const Request &req) {
  if (req.until != 0) return std::string("no '") + req.until + "' packet";
  return "fewer than " + std::to_string(req.count) + " packets";
}

// Prints packets until the server closes, a packet of type `until` comes,
// `count` packets came, or `timeout_ms` runs out. Ending otherwise than
// as awaited (--until, --count) is a failure or a timeout.
int listen_events(int fd, uiclient_parser *parser, const Request &req, const std::string &path) {
  const bool awaits = req.until != 0 || req.count > 0;
  const int64_t deadline = req.timeout_ms < 0 ? -1 : now_ms() + req.timeout_ms;
  uiclient_event ev;
  for (long got = 0;;) {
    int r = uiclient_read_event(fd, parser, &ev, left_ms(deadline));
    if (r == 0) {  // the server closed
      if (!awaits) return EXIT_DONE;
      fprintf(stderr, "uictl: %s closed the connection: %s\n", path.c_str(), awaited(req).c_str());
      return EXIT_FAILED;
    }
    if (r < 0 && errno == ETIMEDOUT) {
      if (!awaits) return EXIT_DONE;  // listened for as long as asked
      fprintf(stderr, "uictl: %s within %d ms\n", awaited(req).c_str(), req.timeout_ms);
      return EXIT_TIMEOUT;
    }
    if (r < 0) return read_failed(path);
    print_event(ev);
    if (req.until != 0 && ev.type == req.until) return EXIT_DONE;
    if (req.count > 0 && ++got == req.count) {
      if (req.until == 0) return EXIT_DONE;
      fprintf(stderr, "uictl: no '%c' packet in %ld packets\n", req.until, req.count);
      return EXIT_TIMEOUT;
    }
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

int connect_server(const std::string &socket, std::string *path) {
  *path = socket.empty() ? uiclient_socket_path() : socket;
  const int fd = uiclient_connect(path->c_str());
  if (fd >= 0) return fd;
  const char *why = strerror(errno);
  const char *root = getenv("UISVR_ROOT");
  if (!socket.empty()) {
    fprintf(stderr, "uictl: cannot connect to %s (--socket): %s\n", path->c_str(), why);
  } else if (root != nullptr && root[0] != '\0') {
    fprintf(stderr, "uictl: cannot connect to %s (UISVR_ROOT=%s): %s\n", path->c_str(), root, why);
  } else {
    fprintf(stderr,
            "uictl: cannot connect to %s: %s\n"
            "uictl: that is the terminal's socket, as UISVR_ROOT is not set; a server on a PC\n"
            "uictl: listens at ROOT/tmp/uisvr.0 in its device root: set UISVR_ROOT=ROOT or give "
            "--socket PATH\n",
            path->c_str(), why);
  }
  return -1;
}

int run_step(int fd, uiclient_parser *parser, const Step &step, const std::string &path) {
  const Command &cmd = *step.cmd;
  if (step.send && step.send(fd) < 0) {
    fprintf(stderr, "uictl: %scannot send to %s: %s\n", step.where.c_str(), path.c_str(), strerror(errno));
    return EXIT_FAILED;
  }
  if (cmd.kind == KIND_GET)
    return await_input(fd, parser, step.req.timeout_ms >= 0 ? step.req.timeout_ms : GET_TIMEOUT_MS, path);
  if (listens(cmd, step.req)) return listen_events(fd, parser, step.req, path);
  return EXIT_DONE;
}

}  // namespace uictl
