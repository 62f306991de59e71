#include "testkit/clock_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace uisvr::testkit::detail {

namespace {

// Waits until `fd` is readable, for at most until `deadline`.
bool readable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

}  // namespace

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
  unsigned char buf[8];
  auto v = static_cast<uint64_t>(advance_ms);
  for (int i = 0; i < 8; ++i) buf[i] = static_cast<unsigned char>(v >> (8 * i));
  if (!sim::send_all(conn_.get(), buf, sizeof buf)) return no_answer;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  size_t have = 0;
  while (have < sizeof buf) {
    if (!readable(conn_.get(), deadline)) return no_answer;
    ssize_t n = read(conn_.get(), buf + have, sizeof buf - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      conn_.reset();
      return no_answer;
    }
    have += static_cast<size_t>(n);
  }
  uint64_t answer = 0;
  for (int i = 7; i >= 0; --i) answer = (answer << 8) | buf[i];
  return static_cast<int64_t>(answer);
}

}  // namespace uisvr::testkit::detail
