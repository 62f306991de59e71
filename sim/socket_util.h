// Descriptors shared by the serving threads of the virtual hardware: an owning
// descriptor, the listening socket of a device node, and a wake-up descriptor
// that tells a thread blocked in poll() to stop.
#pragma once

#include <cstddef>
#include <string>
#include <system_error>

namespace sim {

// Owns one descriptor and closes it when destroyed or reset.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
  UniqueFd &operator=(UniqueFd &&other) noexcept;
  UniqueFd(const UniqueFd &) = delete;
  UniqueFd &operator=(const UniqueFd &) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// std::system_error for the current errno, as "what: <reason>".
std::system_error errno_error(const std::string &what);

// A Unix stream socket listening at `path`. A socket left at the path by an
// earlier run is replaced; anything else there is an error. Throws
// std::system_error.
UniqueFd listen_unix(const std::string &path);

// A Unix stream socket connected to the one listening at `path`
// (close-on-exec, blocking); empty when the path is too long or nothing
// listens there (errno says why).
UniqueFd connect_unix(const std::string &path);

// An eventfd that turns readable once wake() was called on it.
UniqueFd make_wake_fd();
void wake(int fd);

// Sends all `len` bytes (no SIGPIPE); false when the peer is gone.
bool send_all(int fd, const void *data, size_t len);

}  // namespace sim
