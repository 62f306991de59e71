/*
 * Collects what is written to a FIFO and lets other threads wait for it. The constructor prepares
 * the descriptors and then starts serve(), which appends each chunk to received_ under mu_, calls
 * the observer and notifies waiter_, on which the wait methods block. The destructor wakes the
 * thread, joins it and only then removes the FIFO.
 */
#include "sim/service_controller.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sim {

ServiceController::ServiceController(std::string path, bool reading) : path_(std::move(path)) {
  struct stat st{};
  // lstat does not follow a symbolic link, so a link at the path is refused even if it leads to a
  // FIFO.
  if (lstat(path_.c_str(), &st) == 0) {
    if (!S_ISFIFO(st.st_mode)) throw std::system_error(EEXIST, std::generic_category(), path_);
  } else if (mkfifo(path_.c_str(), 0600) < 0) {
    throw errno_error("mkfifo " + path_);
  }
  if (!reading) return;

  // The read end first: a non-blocking open for writing needs a reader.
  read_fd_.reset(open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!read_fd_) throw errno_error("open " + path_ + " for reading");
  write_fd_.reset(open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!write_fd_) throw errno_error("open " + path_ + " for writing");
  wake_fd_ = make_wake_fd();
  thread_ = std::thread([this] { serve(); });
}

ServiceController::~ServiceController() {
  if (thread_.joinable()) {
    wake(wake_fd_.get());
    thread_.join();
  }
  unlink(path_.c_str());
}

std::string ServiceController::received() const {
  std::lock_guard lock(mu_);
  return received_;
}

bool ServiceController::wait_for_bytes(size_t n, std::chrono::milliseconds timeout) const {
  return wait_until([&] { return received().size() >= n; }, timeout);
}

bool ServiceController::wait_until(const std::function<bool()> &pred,
                                   std::chrono::milliseconds timeout) const {
  return waiter_.wait_until(pred, timeout);
}

void ServiceController::set_observer(Observer observer) {
  std::lock_guard lock(mu_);
  observer_ = std::move(observer);
}

void ServiceController::serve() {
  pollfd fds[2] = {{wake_fd_.get(), POLLIN, 0}, {read_fd_.get(), POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the FIFO, so bytes still unread at a stop are dropped.
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;

    char buf[4096];
    ssize_t n = read(read_fd_.get(), buf, sizeof(buf));
    if (n <= 0) continue;  // EAGAIN or EINTR; never EOF while write_fd_ is open
    // A chunk is one read, not one command: 5000 waiting bytes come as 4096, then 904.
    std::string chunk(buf, static_cast<size_t>(n));
    Observer observer;
    {
      std::lock_guard lock(mu_);
      received_ += chunk;
      // The copy lets the observer run without mu_, so it may itself call received() or
      // set_observer().
      observer = observer_;
    }
    if (observer) observer(chunk);
    waiter_.notify();
  }
}

}  // namespace sim
