// What the client tests need around a socket: a connected pair standing for
// client and server, and reading what has arrived at one end.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace clienttest {

// A connected Unix stream pair: `app` is the client's end, `server` the
// server's. Both are closed at the end of the test.
struct SocketPair {
  int app = -1;
  int server = -1;
  SocketPair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    app = fds[0];
    server = fds[1];
  }
  ~SocketPair() {
    close_app();
    close_server();
  }
  void close_app() {
    if (app >= 0) close(app);
    app = -1;
  }
  void close_server() {
    if (server >= 0) close(server);
    server = -1;
  }
  SocketPair(const SocketPair &) = delete;
  SocketPair &operator=(const SocketPair &) = delete;
};

// Everything that has arrived on `fd` by now. On a Unix stream socket what a
// finished send wrote is there at once, so nothing needs waiting for.
inline std::string read_available(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Exactly `count` bytes from `fd` (a socket or a pipe), waiting at most `safety_ms` for each
// piece; fewer when the peer closes or the safety time runs out.
inline std::string read_exactly(int fd, size_t count, int safety_ms = 5000) {
  std::string got;
  char buf[4096];
  while (got.size() < count) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, safety_ms) <= 0) break;
    size_t want = count - got.size() < sizeof(buf) ? count - got.size() : sizeof(buf);
    ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace clienttest
