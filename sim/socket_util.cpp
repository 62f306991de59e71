/*
 * Wraps Unix sockets and eventfds in an owning descriptor, so a throw or early return closes what
 * was opened. Setting up a listener or wake-up descriptor reports failure by throwing; connecting
 * and sending report it through an empty or false result.
 */
#include "sim/socket_util.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sim {

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept {
  // release() empties the source before reset() closes the old descriptor, so the moved one keeps
  // a single owner.
  if (this != &other) reset(other.release());
  return *this;
}

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

std::system_error errno_error(const std::string &what) {
  return std::system_error(errno, std::generic_category(), what);
}

UniqueFd listen_unix(const std::string &path) {
  sockaddr_un addr{};
  // The copy below includes the terminating zero, so the path must be at least one byte shorter
  // than sun_path.
  if (path.size() >= sizeof(addr.sun_path))
    throw std::system_error(ENAMETOOLONG, std::generic_category(), path);
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);

  struct stat st{};
  // lstat() looks at a symbolic link itself, not its target, so a link is refused rather than
  // removed.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) throw std::system_error(EEXIST, std::generic_category(), path);
    unlink(path.c_str());
  }

  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) throw errno_error("socket " + path);
  if (bind(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) < 0)
    throw errno_error("bind " + path);
  if (listen(fd.get(), 8) < 0) throw errno_error("listen " + path);
  return fd;
}

UniqueFd connect_unix(const std::string &path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return {};
  }
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || connect(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) return {};
  return fd;
}

UniqueFd make_wake_fd() {
  UniqueFd fd(eventfd(0, EFD_CLOEXEC));
  if (!fd) throw errno_error("eventfd");
  return fd;
}

void wake(int fd) {
  uint64_t one = 1;
  // An eventfd write of 8 bytes only fails on counter overflow: then it is
  // readable already.
  while (write(fd, &one, sizeof(one)) < 0 && errno == EINTR) {
  }
}

bool send_all(int fd, const void *data, size_t len) {
  const char *p = static_cast<const char *>(data);
  while (len > 0) {
    // send() may take only part of the data: if 4 of 10 bytes go out, p moves on by 4 and the loop
    // repeats with 6.
    ssize_t n = send(fd, p, len, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace sim
