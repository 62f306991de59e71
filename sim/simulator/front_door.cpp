/*
 * Reads HTTP requests on a loopback port until they are whole and hands them to threads that carry
 * them to an inner socket. After bind(), start() runs serve(), a poll loop that takes connections,
 * lets read_more() collect their bytes and judge them with request_bytes(), and has pass_on()
 * start a relay thread for a whole one. Connections that are late or over a limit are answered
 * here. stop() signals one descriptor that the loop and the relays share, then joins them.
 */
#include "sim/simulator/front_door.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace simulator {

namespace {

using std::chrono::steady_clock;

bool starts_with_name(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  return true;
}

// The path of the request line "METHOD PATH[?QUERY] VERSION".
std::string request_path(std::string_view head) {
  const std::string_view line = head.substr(0, head.find("\r\n"));
  const size_t from = line.find(' ');
  if (from == std::string_view::npos) return {};
  // In "GET /state?x=1 HTTP/1.1" the spaces are at 3 and 14, so the target is the 10 characters
  // "/state?x=1" and the path "/state". With no second space, substr() stops at the end of the
  // line.
  const std::string_view target = line.substr(from + 1, line.find(' ', from + 1) - from - 1);
  return std::string(target.substr(0, target.find('?')));
}

}  // namespace

RequestBytes request_bytes(std::string_view bytes, size_t max_header, const BodyLimit &max_body) {
  const size_t end = bytes.find("\r\n\r\n");
  // The blank line counts towards the limit. The header is also too long once max_header bytes are
  // there without its end, so the buffer cannot grow without bound on a header that never ends.
  if (end == std::string_view::npos || end + 4 > max_header)
    return bytes.size() >= max_header ? RequestBytes::header_too_long : RequestBytes::more;
  // Keeps the line end of the last header line, so that each search for "\r\n" below finds one.
  const std::string_view head = bytes.substr(0, end + 2);
  size_t length = 0;
  for (size_t at = head.find("\r\n") + 2; at < head.size();) {
    const size_t eol = head.find("\r\n", at);
    const std::string_view line = head.substr(at, eol - at);
    at = eol + 2;
    if (starts_with_name(line, "transfer-encoding")) return RequestBytes::whole;
    if (!starts_with_name(line, "content-length")) continue;
    std::string_view value = line.substr(strlen("content-length:"));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), ::isdigit))
      return RequestBytes::whole;
    length = std::stoul(std::string(value));
    if (length > max_body(request_path(head))) return RequestBytes::whole;
  }
  // With `end` at 80 and a length of 20, the request is whole from 104 bytes on.
  return bytes.size() >= end + 4 + length ? RequestBytes::whole : RequestBytes::more;
}

void answer_and_close(sim::UniqueFd fd, int status, const char *reason, const std::string &why) {
  const std::string body = "uisvr-sim: " + why + "\n";
  const std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n" + body;
  (void)!send(fd.get(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(fd.get(), SHUT_WR);
}

FrontDoor::~FrontDoor() { stop(); }

bool FrontDoor::bind(int port, std::string *error) {
  sim::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  // SO_REUSEADDR only: with SO_REUSEPORT a second simulator would share
  // the port instead of being told it is taken.
  int yes = 1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (!fd || setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) < 0 ||
      ::bind(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 || listen(fd.get(), 64) < 0 ||
      getsockname(fd.get(), reinterpret_cast<sockaddr *>(&addr), &len) < 0) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + strerror(errno);
    if (errno == EADDRINUSE) *error += " (another simulator? choose another --port)";
    return false;
  }
  listen_fd_ = std::move(fd);
  port_ = ntohs(addr.sin_port);
  return true;
}

void FrontDoor::start(std::string inner) {
  inner_ = std::move(inner);
  stop_fd_ = sim::make_wake_fd();
  thread_ = std::thread([this] { serve(); });
}

void FrontDoor::stop() {
  // A second call, such as the destructor's after an explicit stop(), ends here; so does one
  // without start(), when there is no thread to join.
  if (stopping_.exchange(true) || !stop_fd_) return;
  sim::wake(stop_fd_.get());
  // The front's thread is joined first, because it uses relays_ and reading_ without a lock.
  if (thread_.joinable()) thread_.join();
  join_finished_relays(true);
  reading_.clear();
  listen_fd_.reset();
}

// The front's thread: new connections, the bytes of their requests and
// their deadlines.
void FrontDoor::serve() {
  while (!stopping_) {
    // Entry i + 2 belongs to reading_[i], so reading_ must keep its order and size from here to
    // the loop over it; take_connections() therefore comes after that loop.
    std::vector<pollfd> fds{{stop_fd_.get(), POLLIN, 0}, {listen_fd_.get(), POLLIN, 0}};
    auto first_deadline = steady_clock::time_point::max();
    for (const Reading &r : reading_) {
      fds.push_back({r.fd.get(), POLLIN, 0});
      first_deadline = std::min(first_deadline, r.deadline);
    }
    int timeout = -1;
    // The cast drops the part of a millisecond; adding 1 keeps poll() from returning just before
    // the deadline again and again. With 0.4 ms left it waits 1 ms, not 0.
    if (!reading_.empty())
      timeout = static_cast<int>(std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(first_deadline - steady_clock::now()).count() + 1));
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) return;
    // Those read in full or closed leave the list; so do those late.
    std::vector<Reading> still;
    const auto now = steady_clock::now();
    for (size_t i = 0; i < reading_.size(); ++i) {
      Reading &r = reading_[i];
      // Bytes are read before the deadline is looked at, so a request that becomes whole at the
      // last moment is still passed on.
      if ((fds[i + 2].revents != 0 && !read_more(r)) || !r.fd) continue;
      if (now >= r.deadline) {
        answer_and_close(std::move(r.fd), 408, "Request Timeout",
                         "the request did not come in full within " + std::to_string(limits_.deadline.count()) +
                             " ms");
        continue;
      }
      still.push_back(std::move(r));
    }
    reading_ = std::move(still);
    if (fds[1].revents & POLLIN) take_connections();
    join_finished_relays(false);
  }
}

void FrontDoor::take_connections() {
  for (;;) {
    sim::UniqueFd fd(accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd) return;
    if (static_cast<int>(reading_.size()) >= limits_.max_reading) {
      answer_and_close(std::move(fd), 503, "Service Unavailable",
                       std::to_string(limits_.max_reading) + " connections are sending their requests already");
      continue;
    }
    // The deadline runs from the accept and later bytes do not move it, so a client sending one
    // byte at a time gets no longer.
    reading_.push_back({std::move(fd), {}, steady_clock::now() + limits_.deadline});
  }
}

// Reads what came; false once the connection is done with here (closed, or
// passed on, or refused).
bool FrontDoor::read_more(Reading &r) {
  char buf[16384];
  for (;;) {
    const ssize_t n = recv(r.fd.get(), buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;  // gone before its request was whole
    r.bytes.append(buf, static_cast<size_t>(n));
    switch (request_bytes(r.bytes, limits_.max_header, limits_.max_body)) {
      case RequestBytes::more:
        break;
      case RequestBytes::whole:
        pass_on(r);
        return false;
      case RequestBytes::header_too_long:
        answer_and_close(std::move(r.fd), 431, "Request Header Fields Too Large",
                         "a request header has at most " + std::to_string(limits_.max_header) + " bytes");
        return false;
    }
  }
}

void FrontDoor::pass_on(Reading &r) {
  // This thread alone raises relaying_, so the count cannot pass the limit between this test and
  // the increment.
  if (relaying_ >= limits_.max_relaying) {
    return answer_and_close(std::move(r.fd), 503, "Service Unavailable",
                            std::to_string(limits_.max_relaying) + " requests are being answered already");
  }
  ++relaying_;
  auto relay = std::make_unique<Relay>();
  Relay *self = relay.get();
  relay->thread = std::thread([this, self, fd = r.fd.release(), bytes = std::move(r.bytes)]() mutable {
    relay_request(sim::UniqueFd(fd), std::move(bytes), inner_, stop_fd_.get());
    --relaying_;
    // `done` is set last: it lets join_finished_relays() join and free this Relay, and as the join
    // waits for the thread's end, `self` is valid up to here.
    self->done = true;
  });
  relays_.push_back(std::move(relay));
}

void FrontDoor::join_finished_relays(bool all) {
  for (auto it = relays_.begin(); it != relays_.end();) {
    // Without `all`, just the threads that are done get joined, so the front's thread is not held
    // up by a running request. With it, stop_fd_ must have been signalled first, or the join could
    // last as long as the request.
    if (all || (*it)->done) {
      (*it)->thread.join();
      it = relays_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace simulator
