// The server's listening socket.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/device.h"
#include "platform/unix_address.h"
#include "runtime/runtime.h"

namespace {

// Whether a server is accepting on the socket file at `addr`.
bool socket_is_live(const sockaddr_un &addr) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool live = connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) == 0;
  close(fd);
  return live;
}

}  // namespace

int unix_listen(int, const char *path) {
  char real[PATH_MAX];
  sockaddr_un addr;
  if (dev_path(path, real, sizeof(real)) < 0 || unix_address(real, &addr) < 0) return -1;

  // A socket file left by a server that ended is removed so that a restart
  // binds cleanly; one that still has a server behind it is left alone.
  struct stat st{};
  if (lstat(real, &st) == 0 && S_ISSOCK(st.st_mode)) {
    if (socket_is_live(addr)) {
      errno = EADDRINUSE;
      return -1;
    }
    unlink(real);
  }

  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) < 0 || listen(fd, SOMAXCONN) < 0) {
    int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}
