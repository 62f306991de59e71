// A request read in full by the front door, carried to the page server and
// its answer back.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "sim/simulator/front_door.h"

namespace simulator {

namespace {

// Bytes kept for a side that does not take them yet; beyond, the other
// side is not read, and its writes wait (the page server's within its own
// write timeout).
constexpr size_t max_buffered = 64 * 1024;
// After the page server has answered, what the client did not take by then.
constexpr auto flush_deadline = std::chrono::seconds(5);

// One side of the relay: what was read from it goes to the other.
struct Side {
  int fd;
  std::string out;        // to be written to this side
  bool eof = false;       // it sends no more
  bool deaf = false;      // it takes no more: what is meant for it is dropped
};

// Reads what `from` has into `to.out`; false when the connection failed.
bool take(Side &from, Side &to) {
  char buf[16384];
  const ssize_t n = recv(from.fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) from.eof = true;
  if (!to.deaf) to.out.append(buf, static_cast<size_t>(n));
  return true;
}

// Writes what `side.out` has; false when the connection failed.
bool give(Side &side) {
  const ssize_t n = send(side.fd, side.out.data(), side.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  side.out.erase(0, static_cast<size_t>(n));
  return true;
}

short wanted(const Side &side, const Side &other) {
  short events = 0;
  if (!side.eof && other.out.size() < max_buffered) events |= POLLIN;
  if (!side.out.empty()) events |= POLLOUT;
  return events;
}

// After the answer: what the client still sends (the rest of a body
// refused by its header) is read and dropped until it closes or the time
// is up (or the simulator stops), so that its unread bytes do not reset
// the connection before it has read the answer.
void linger(int client, std::chrono::steady_clock::time_point until, int stop_fd) {
  shutdown(client, SHUT_WR);
  char buf[16384];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p[2] = {{client, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    if (left.count() <= 0 || poll(p, 2, static_cast<int>(left.count())) <= 0 || p[1].revents != 0) return;
    const ssize_t n = recv(client, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
  }
}

}  // namespace

void relay_request(sim::UniqueFd client, std::string request, const std::string &inner, int stop_fd) {
  using clock = std::chrono::steady_clock;
  sim::UniqueFd server = sim::connect_unix(inner);
  if (!server)
    return answer_and_close(std::move(client), 503, "Service Unavailable", "the page server is not there");
  Side c{client.get(), {}}, s{server.get(), std::move(request)};
  auto flush_until = clock::time_point::max();
  // Until the page server has answered and the client has taken it all.
  while (!(s.eof && c.out.empty())) {
    if (s.eof && flush_until == clock::time_point::max()) {
      flush_until = clock::now() + flush_deadline;
      s.deaf = true;
      s.out.clear();
    }
    int timeout = -1;
    if (s.eof) {
      timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(flush_until - clock::now()).count());
      if (timeout <= 0) return;
    }
    const short ce = wanted(c, s), se = wanted(s, c);
    pollfd fds[3] = {{stop_fd, POLLIN, 0}, {ce != 0 ? c.fd : -1, ce, 0}, {se != 0 ? s.fd : -1, se, 0}};
    if (poll(fds, 3, timeout) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) return;
    // A client that hung up takes no answer; the page server's hang-up is
    // read as its end of file, after the last bytes it sent.
    if (fds[1].revents & (POLLERR | POLLHUP)) return;
    if ((fds[1].revents & POLLIN) && !take(c, s)) return;
    if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !take(s, c)) s.eof = true;
    if ((fds[1].revents & POLLOUT) && !give(c)) return;
    // A page server that reads no more has answered (a refusal by the
    // header): the rest of the request is dropped.
    if ((fds[2].revents & POLLOUT) && !give(s)) {
      s.deaf = true;
      s.out.clear();
    }
  }
  linger(c.fd, std::min(flush_until, clock::now() + flush_deadline), stop_fd);
}

}  // namespace simulator
