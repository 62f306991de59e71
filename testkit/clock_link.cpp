/*
 * Listens on a Unix socket for the server and passes clock requests over the one connection it
 * accepts. accept_server() has to succeed before request() can get an answer; once the other end
 * closes, the connection is dropped and requests fail at once until another is accepted.
 */
#include "testkit/clock_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "sim/clock_request.h"

namespace uisvr::testkit::detail {

ClockLink::ClockLink(std::string path) : path_(std::move(path)), listen_fd_(sim::listen_unix(path_)) {}

ClockLink::~ClockLink() {
  conn_.reset();
  listen_fd_.reset();
  unlink(path_.c_str());
}

bool ClockLink::accept_server(int end_fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd p[2] = {{listen_fd_.get(), POLLIN, 0}, {end_fd, POLLIN, 0}};
    // The time left is cut to whole milliseconds, so 0.4 ms would become a zero timeout and a busy
    // loop; the added one makes that wait 1 ms.
    int r = poll(p, end_fd >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (end_fd >= 0 && (p[1].revents & POLLIN))) return false;
    if (p[0].revents & POLLIN) {
      conn_.reset(accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (conn_) return true;
    }
  }
}

int64_t ClockLink::request(int64_t advance_ms, std::chrono::milliseconds timeout) {
  if (!conn_) return no_answer;
  int64_t answer = 0;
  switch (sim::clock_request(conn_.get(), advance_ms, std::chrono::steady_clock::now() + timeout, &answer)) {
    case sim::CLOCK_ANSWERED:
      return answer;
    case sim::CLOCK_TIMED_OUT:
      return no_answer;
    case sim::CLOCK_CLOSED:
      break;
  }
  conn_.reset();
  return no_answer;
}

}  // namespace uisvr::testkit::detail
