#include "sim/simulator/manual_clock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "sim/clock_request.h"
#include "sim/simulator/temp_dir.h"

namespace simulator {

namespace {

using std::chrono::steady_clock;

// A server whose oldest request has waited this long is not answering:
// new requests fail at once until it has answered them all.
constexpr auto not_answering_after = std::chrono::seconds(5);

}  // namespace

ManualClock::~ManualClock() {
  close();
  conn_.reset();
  listen_fd_.reset();
  if (!path_.empty()) unlink(path_.c_str());
  if (!dir_.empty()) rmdir(dir_.c_str());
}

bool ManualClock::listen(std::string *error) {
  const std::string dir = make_temp_dir("uisvr-sim-clock", "the clock socket", error);
  if (dir.empty()) return false;
  dir_ = dir;
  try {
    listen_fd_ = sim::listen_unix(dir_ + "/clock");
    wake_fd_ = sim::make_wake_fd();
  } catch (const std::exception &e) {
    *error = std::string("cannot listen on the clock socket: ") + e.what();
    return false;
  }
  path_ = dir_ + "/clock";
  fcntl(listen_fd_.get(), F_SETFL, fcntl(listen_fd_.get(), F_GETFL) | O_NONBLOCK);
  thread_ = std::thread([this] { serve(); });
  return true;
}

void ManualClock::close() {
  {
    std::lock_guard lock(mu_);
    closing_ = true;
  }
  changed_.notify_all();
  if (wake_fd_) sim::wake(wake_fd_.get());
  if (thread_.joinable()) thread_.join();
}

// The clock's thread: new connections, the answers, and a server that
// stops answering, until close().
void ManualClock::serve() {
  for (;;) {
    int timeout = -1;
    {
      std::lock_guard lock(mu_);
      if (closing_) return;
      if (answering_ && !unanswered_.empty()) {
        const auto due = unanswered_.front().at + not_answering_after - steady_clock::now();
        timeout = static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(due).count() + 1));
      }
    }
    pollfd fds[3] = {{wake_fd_.get(), POLLIN, 0}, {listen_fd_.get(), POLLIN, 0}, {conn_.get(), POLLIN, 0}};
    const int ready = poll(fds, conn_ ? 3 : 2, timeout);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      uint64_t count = 0;
      (void)!read(wake_fd_.get(), &count, sizeof count);
    }
    if (fds[1].revents & POLLIN) take_connection();
    if (conn_ && fds[2].revents != 0) read_answers();
    {
      std::lock_guard lock(mu_);
      if (answering_ && !unanswered_.empty() &&
          steady_clock::now() - unanswered_.front().at >= not_answering_after)
        answering_ = false;
    }
    tell_observer();
  }
}

// Every connection waiting, keeping the latest: a server started after a
// reboot connects anew.
void ManualClock::take_connection() {
  for (;;) {
    const int fd = accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    {
      std::lock_guard lock(mu_);
      conn_.reset(fd);
      ++link_;
      unanswered_.clear();
      partial_len_ = 0;
      answering_ = true;
    }
    changed_.notify_all();
  }
}

// The answers that came, each to the oldest request unanswered; the link
// ends when the server closed it (it has ended).
void ManualClock::read_answers() {
  unsigned char buf[512];
  for (;;) {
    const ssize_t n = read(conn_.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) return end_link();
    std::lock_guard lock(mu_);
    for (ssize_t i = 0; i < n; ++i) {
      partial_[partial_len_++] = buf[i];
      if (partial_len_ < sizeof partial_) continue;
      partial_len_ = 0;
      if (unanswered_.empty()) continue;  // not asked for: ignored
      const uint64_t ticket = unanswered_.front().ticket;
      unanswered_.pop_front();
      if (waited_.count(ticket) != 0) answers_[ticket] = sim::clock_decode(partial_);
    }
    if (unanswered_.empty()) answering_ = true;
  }
  changed_.notify_all();
}

void ManualClock::end_link() {
  {
    std::lock_guard lock(mu_);
    conn_.reset();
    ++link_;
    unanswered_.clear();
    answering_ = true;
  }
  changed_.notify_all();
}

// With mu_ held: true with *error when requests fail at once now.
bool ManualClock::refused(std::string *error) {
  if (closing_ || !listen_fd_) {
    *error = closing_ ? "the simulator is stopping" : "the clock is not manual";
    return true;
  }
  if (!unanswered_.empty() && steady_clock::now() - unanswered_.front().at >= not_answering_after)
    answering_ = false;
  if (!answering_ && !unanswered_.empty()) {
    const auto waited =
        std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - unanswered_.front().at);
    *error = "the server is not answering: a clock request has waited " + std::to_string(waited.count()) +
             " s (is it stopped or held in a debugger?)";
    return true;
  }
  answering_ = true;
  if (waiting_ >= max_clock_waits) {
    *error = "the server is slow: " + std::to_string(max_clock_waits) + " requests wait for its clock already";
    return true;
  }
  return false;
}

// With mu_ held: writes one request without waiting; the server reads every
// request in a turn of its loop, so a full socket means it stopped reading.
bool ManualClock::send_request(int64_t ms, uint64_t *ticket, std::string *error) {
  unsigned char buf[8];
  sim::clock_encode(ms, buf);
  const ssize_t n = send(conn_.get(), buf, sizeof buf, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n != static_cast<ssize_t>(sizeof buf)) {
    const int failure = n < 0 ? errno : 0;
    *error = "cannot send to the server's clock: " +
             std::string(n < 0 ? strerror(failure) : "the socket is full");
    errno = failure;  // the caller tells a server that went from a full socket
    return false;
  }
  *ticket = next_ticket_++;
  unanswered_.push_back({*ticket, steady_clock::now()});
  sim::wake(wake_fd_.get());  // its thread watches how long the answer takes
  return true;
}

ManualClock::Wait ManualClock::wait_answer(std::unique_lock<std::mutex> &lock, uint64_t ticket, uint64_t link,
                                           steady_clock::time_point deadline) {
  changed_.wait_until(lock, deadline,
                      [&] { return closing_ || link_ != link || answers_.count(ticket) != 0; });
  if (answers_.count(ticket) != 0) return Wait::answered;
  if (closing_ || link_ != link) return Wait::ended;
  return Wait::timed_out;
}

int64_t ManualClock::advance(int64_t ms, std::chrono::milliseconds wait, std::string *error) {
  const auto deadline = steady_clock::now() + wait;
  int64_t now = -1;
  std::unique_lock lock(mu_);
  // A request sent just as its server ended is sent again to the next
  // server, once that connects.
  for (int attempt = 0; attempt < 2 && !refused(error); ++attempt) {
    if (!changed_.wait_until(lock, deadline, [&] { return closing_ || conn_; }) || closing_) {
      *error = closing_ ? "the simulator is stopping" : "no server has connected to the clock socket";
      break;
    }
    uint64_t ticket = 0;
    const uint64_t link = link_;
    if (!send_request(ms, &ticket, error)) {
      // A server that ended before its thread here saw it go: once the link
      // is over, the request goes to the next server.
      if (errno != EPIPE && errno != ECONNRESET) break;
      changed_.wait_until(lock, deadline, [&] { return closing_ || link_ != link; });
      continue;
    }
    ++waiting_;
    waited_.insert(ticket);
    const Wait got = wait_answer(lock, ticket, link, deadline);
    --waiting_;
    waited_.erase(ticket);
    if (got == Wait::answered) {
      now = answers_[ticket];
      answers_.erase(ticket);
      if (now < 0) *error = "the server refused to advance its clock by " + std::to_string(ms) + " ms";
      break;
    }
    if (got == Wait::timed_out) {
      answering_ = false;
      *error = "the server did not answer its clock within " + std::to_string(wait.count()) +
               " ms (is it stopped or held in a debugger?); it runs the request when it runs again";
      break;
    }
    *error = closing_ ? "the simulator is stopping" : "the server's clock connection ended";
  }
  lock.unlock();
  tell_observer();
  return now;
}

void ManualClock::tell_observer() {
  std::lock_guard tell(tell_mu_);
  bool answering;
  {
    std::lock_guard lock(mu_);
    answering = answering_;
  }
  if (static_cast<int>(answering) == told_) return;
  told_ = answering;
  if (observer_) observer_(answering);
}

}  // namespace simulator
