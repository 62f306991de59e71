/*
 * Runs one background thread that polls the wake-up descriptor, the listening socket and the open
 * connections, while callers send bytes to the newest connection. Both sides share conns_ under
 * mu_, and the thread announces connections and hang-ups through waiter_ to callers blocked in
 * wait_until().
 */
#include "sim/virtual_keypad.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sim {

VirtualKeypad::VirtualKeypad(std::string path)
    : path_(std::move(path)), listen_fd_(listen_unix(path_)), wake_fd_(make_wake_fd()) {
  // Started in the body because mu_, conns_ and waiter_ are declared after thread_: from the
  // initializer list, serve() could use them before they exist.
  thread_ = std::thread([this] { serve(); });
}

VirtualKeypad::~VirtualKeypad() {
  // The thread polls listen_fd_, so it must have ended before that socket is closed.
  wake(wake_fd_.get());
  thread_.join();
  listen_fd_.reset();
  unlink(path_.c_str());
}

bool VirtualKeypad::send(uint8_t byte) {
  std::lock_guard lock(mu_);
  return !conns_.empty() && send_all(conns_.back().get(), &byte, 1);
}

bool VirtualKeypad::connected() const {
  std::lock_guard lock(mu_);
  return !conns_.empty();
}

size_t VirtualKeypad::connections() const {
  std::lock_guard lock(mu_);
  return accepted_;
}

bool VirtualKeypad::wait_connected(std::chrono::milliseconds timeout) const {
  return wait_until([&] { return connected(); }, timeout);
}

bool VirtualKeypad::wait_until(const std::function<bool()> &pred,
                               std::chrono::milliseconds timeout) const {
  return waiter_.wait_until(pred, timeout);
}

// Accepts connections and watches them for hang-up; anything a peer writes
// is read and dropped (a keypad takes no input).
void VirtualKeypad::serve() {
  std::vector<pollfd> fds;
  for (;;) {
    fds.assign({{wake_fd_.get(), POLLIN, 0}, {listen_fd_.get(), POLLIN, 0}});
    {
      std::lock_guard lock(mu_);
      for (const UniqueFd &c : conns_) fds.push_back({c.get(), POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) break;

    bool changed = false;
    {
      std::lock_guard lock(mu_);
      // Only this thread changes conns_, so it still matches fds[2...].
      for (size_t i = fds.size(); i-- > 2;) {
        if (fds[i].revents == 0) continue;
        char drop[256];
        ssize_t n = read(fds[i].fd, drop, sizeof(drop));
        if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN))) continue;
        // Going from the last entry down keeps the lower positions valid: erasing conns_[2] for
        // fds[4] leaves conns_[0] and conns_[1] matching fds[2] and fds[3].
        conns_.erase(conns_.begin() + static_cast<std::ptrdiff_t>(i - 2));
        changed = true;
      }
      if (fds[1].revents & POLLIN) {
        int fd = accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          conns_.emplace_back(fd);
          ++accepted_;
          changed = true;
        }
      }
    }
    // Notified after mu_ is released, since a waiting predicate such as connected() takes it.
    if (changed) waiter_.notify();
  }
  std::lock_guard lock(mu_);
  conns_.clear();
}

}  // namespace sim
