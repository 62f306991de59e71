#include "sim/simulator/manual_clock.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "sim/clock_request.h"

namespace simulator {

namespace {

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A connection whose server has ended reads as end of file at once: the
// server itself never writes unasked.
bool peer_gone(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) != 0;
}

}  // namespace

ManualClock::~ManualClock() {
  conn_.reset();
  listen_fd_.reset();
  if (!path_.empty()) unlink(path_.c_str());
  if (!dir_.empty()) rmdir(dir_.c_str());
}

bool ManualClock::listen(std::string *error) {
  const char *tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/uisvr-sim-clock-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    *error = "cannot make a folder for the clock socket (" + dir + "): " + strerror(errno);
    return false;
  }
  dir_ = dir;
  try {
    listen_fd_ = sim::listen_unix(dir_ + "/clock");
  } catch (const std::exception &e) {
    *error = std::string("cannot listen on the clock socket: ") + e.what();
    return false;
  }
  path_ = dir_ + "/clock";
  return true;
}

// Takes every connection waiting, keeping the latest (a server started
// after a reboot connects anew); waits up to `wait` when there is none at
// all. True when a connection is at hand.
bool ManualClock::take_latest_connection(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    pollfd p{listen_fd_.get(), POLLIN, 0};
    const int ready = poll(&p, 1, conn_ ? 0 : remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return static_cast<bool>(conn_);
    const int fd = accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) conn_.reset(fd);
  }
}

int64_t ManualClock::request(int64_t ms, std::chrono::milliseconds wait, std::string *error) {
  if (!take_latest_connection(wait)) {
    *error = "no server has connected to the clock socket";
    return -1;
  }
  int64_t now = -1;
  if (peer_gone(conn_.get()) ||
      sim::clock_request(conn_.get(), ms, std::chrono::steady_clock::now() + wait, &now) != sim::CLOCK_ANSWERED) {
    conn_.reset();
    *error = "the server's clock connection ended or did not answer";
    return -1;
  }
  if (now < 0) *error = "the server refused to advance its clock by " + std::to_string(ms) + " ms";
  return now;
}

int64_t ManualClock::advance(int64_t ms, std::chrono::milliseconds wait, std::string *error) {
  std::lock_guard lock(mu_);
  if (!listen_fd_) {
    *error = "the clock is not manual";
    return -1;
  }
  // A connection found dead (the server it belonged to has ended) is
  // replaced by the next server's once that connects.
  const int64_t now = request(ms, wait, error);
  if (now >= 0 || conn_) return now;
  return request(ms, wait, error);
}

}  // namespace simulator
