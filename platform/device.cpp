// Device access layer: plain system calls, plus the virtual devices and the
// fixed-size partition images of a PC device root.
#include "platform/device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/vdev_wire.h"

namespace {

// What a descriptor opened here refers to; descriptors not opened here are
// plain.
enum dev_kind : unsigned char {
  DEV_PLAIN = 0,    // a real device node: plain system calls
  DEV_VIRTUAL = 1,  // a virtual device behind a Unix stream socket
  DEV_IMAGE = 2,    // a partition image: a regular file that never grows
};

std::vector<unsigned char> g_kind;  // indexed by descriptor
long g_image_writes_left = -1;      // see dev_limit_image_writes

dev_kind kind_of(int fd) {
  if (fd < 0 || static_cast<size_t>(fd) >= g_kind.size()) return DEV_PLAIN;
  return static_cast<dev_kind>(g_kind[fd]);
}

void set_kind(int fd, dev_kind kind) {
  if (fd < 0) return;
  if (static_cast<size_t>(fd) >= g_kind.size()) g_kind.resize(fd + 1, DEV_PLAIN);
  g_kind[fd] = kind;
}

int connect_socket(const std::string &path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof(addr.sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) < 0) {
    int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// Sends every byte of the iovecs, resuming after partial sends.
bool send_all(int fd, iovec *iov, int iovcnt) {
  msghdr msg{};
  msg.msg_iov = iov;
  msg.msg_iovlen = iovcnt;
  while (msg.msg_iovlen > 0) {
    ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    size_t left = static_cast<size_t>(n);
    while (msg.msg_iovlen > 0 && left >= msg.msg_iov->iov_len) {
      left -= msg.msg_iov->iov_len;
      ++msg.msg_iov;
      --msg.msg_iovlen;
    }
    if (msg.msg_iovlen > 0) {
      msg.msg_iov->iov_base = static_cast<char *>(msg.msg_iov->iov_base) + left;
      msg.msg_iov->iov_len -= left;
    }
  }
  return true;
}

bool recv_all(int fd, void *buf, size_t len) {
  char *p = static_cast<char *>(buf);
  while (len > 0) {
    ssize_t n = read(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// One request to a virtual device and its reply: the reply's result, with
// errno set from the reply when it is negative. A device that went away
// gives -1 with EIO, as a driver that stopped answering would.
int vdev_call(int fd, uint32_t op, uint32_t request, const void *data, size_t len) {
  if (len > UINT32_MAX) {
    errno = EINVAL;
    return -1;
  }
  vdev_request_header head{op, request, static_cast<uint32_t>(len)};
  iovec iov[2] = {{&head, sizeof(head)}, {const_cast<void *>(data), len}};
  vdev_reply reply{};
  if (!send_all(fd, iov, len > 0 ? 2 : 1) || !recv_all(fd, &reply, sizeof(reply))) {
    errno = EIO;
    return -1;
  }
  if (reply.result < 0) errno = reply.err;
  return reply.result;
}

}  // namespace

std::string dev_path(const char *path) {
  const char *root = getenv("UISVR_ROOT");
  if (root == nullptr || root[0] == '\0' || path == nullptr || path[0] != '/')
    return path != nullptr ? std::string(path) : std::string();
  return std::string(root) + path;
}

int dev_open(const char *path, int flags) {
  std::string real = dev_path(path);
  struct stat st{};
  if (stat(real.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
    int fd = connect_socket(real);
    if (fd >= 0) set_kind(fd, DEV_VIRTUAL);
    return fd;
  }
  int fd = open(real.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return -1;
  set_kind(fd, S_ISREG(st.st_mode) ? DEV_IMAGE : DEV_PLAIN);
  return fd;
}

ssize_t dev_read(int fd, void *buf, size_t count) { return read(fd, buf, count); }

ssize_t dev_write(int fd, const void *buf, size_t count) {
  switch (kind_of(fd)) {
    case DEV_VIRTUAL:
      return vdev_call(fd, VDEV_OP_WRITE, 0, buf, count);
    case DEV_IMAGE: {
      if (g_image_writes_left == 0) {
        errno = EIO;
        return -1;
      }
      if (g_image_writes_left > 0) --g_image_writes_left;
      // A partition has the size it has: cut the write at its end.
      struct stat st{};
      off_t pos = lseek(fd, 0, SEEK_CUR);
      if (pos < 0 || fstat(fd, &st) < 0) return -1;
      if (pos >= st.st_size) return 0;
      size_t room = static_cast<size_t>(st.st_size - pos);
      return write(fd, buf, count < room ? count : room);
    }
    case DEV_PLAIN:
      break;
  }
  return write(fd, buf, count);
}

off_t dev_lseek(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }

int dev_ioctl(int fd, unsigned long request, void *arg, size_t size) {
  if (kind_of(fd) == DEV_VIRTUAL)
    return vdev_call(fd, VDEV_OP_IOCTL_PTR, static_cast<uint32_t>(request), arg, size);
  return ioctl(fd, request, arg);
}

int dev_ioctl_value(int fd, unsigned long request, int value) {
  if (kind_of(fd) == DEV_VIRTUAL) {
    int32_t v = value;
    return vdev_call(fd, VDEV_OP_IOCTL_VALUE, static_cast<uint32_t>(request), &v, sizeof(v));
  }
  return ioctl(fd, request, value);
}

int dev_close(int fd) {
  set_kind(fd, DEV_PLAIN);
  return close(fd);
}

int dev_stat(const char *path, struct stat *st) { return stat(dev_path(path).c_str(), st); }

void dev_limit_image_writes(long writes) { g_image_writes_left = writes < 0 ? -1 : writes; }

off_t dev_image_size(int fd) {
  struct stat st{};
  if (kind_of(fd) != DEV_IMAGE || fstat(fd, &st) < 0) return -1;
  return st.st_size;
}
