// The address of a Unix stream socket by its path, as the server's listening
// socket, the virtual devices and the client library set it up. Header only,
// so that the client library, which links nothing of the server, can use it.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

// Fills *addr for the socket at `path`: 0, or -1 with ENAMETOOLONG when the
// path with its NUL does not fit sun_path.
inline int unix_address(const char *path, sockaddr_un *addr) {
  const size_t length = strlen(path);
  *addr = sockaddr_un{};
  if (length >= sizeof(addr->sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  addr->sun_family = AF_UNIX;
  memcpy(addr->sun_path, path, length + 1);
  return 0;
}
