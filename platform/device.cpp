// Device access layer: plain system calls, plus the virtual devices and the
// fixed-size partition images of a PC device root.
#include "platform/device.h"
#include "platform/device_faults.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/log_write.h"
#include "platform/unix_address.h"
#include "platform/vdev_wire.h"

// The "file:line" of the reporting statement.
#define DEV_WHERE __FILE_NAME__, __LINE__

namespace {

// What a descriptor opened here refers to; one not opened here is plain.
enum dev_kind : unsigned char {
  DEV_PLAIN = 0,    // a real device node: plain system calls
  DEV_VIRTUAL = 1,  // a virtual device behind a Unix stream socket
  DEV_IMAGE = 2,    // a partition image: a regular file that never grows
};

// The layer's record of one descriptor; all zeros is a plain one.
struct dev_state {
  dev_kind kind;          // DEV_PLAIN, DEV_VIRTUAL or DEV_IMAGE
  bool broken;            // virtual: the last request went unanswered; reconnect first
  bool reported;          // virtual: a failed reconnection was logged (once per episode)
  int timeout_ms;         // virtual: the request time limit, read once at open
  char path[sizeof(sockaddr_un::sun_path)];  // virtual: the socket's resolved path, to reconnect
};

dev_state *g_state = nullptr;    // realloc'd, indexed by descriptor, g_state_count of them
size_t g_state_count = 0;
long g_image_writes_left = -1;   // see dev_limit_image_writes
size_t g_cut_partial = 0;        // bytes of the cut write that reach the image
bool g_cut_erase = false;        // the rest of the cut write reads 0xFF

dev_state *state_of(int fd) {
  if (fd < 0 || static_cast<size_t>(fd) >= g_state_count) return nullptr;
  return &g_state[fd];
}

dev_kind kind_of(int fd) {
  const dev_state *s = state_of(fd);
  return s != nullptr ? s->kind : DEV_PLAIN;
}

// A fresh record for descriptor `fd`; null (logged) when out of memory.
dev_state *track(int fd) {
  size_t need = static_cast<size_t>(fd) + 1;
  if (need > g_state_count) {
    // The room doubles (from 16), so that start-up makes no run of ever
    // larger copies.
    need = std::max(need, g_state_count == 0 ? size_t(16) : 2 * g_state_count);
    auto *grown = static_cast<dev_state *>(realloc(g_state, need * sizeof(dev_state)));
    if (grown == nullptr) {
      log_print(STDERR_FILENO, "%s:%d: out of memory for descriptor %d\n", DEV_WHERE, fd);
      return nullptr;
    }
    memset(grown + g_state_count, 0, (need - g_state_count) * sizeof(dev_state));
    g_state = grown;
    g_state_count = need;
  }
  g_state[fd] = dev_state{};
  return &g_state[fd];
}

// The request time limit, UISVR_VDEV_TIMEOUT_MS when it holds a usable value.
int reply_timeout_ms() {
  const char *env = getenv("UISVR_VDEV_TIMEOUT_MS");
  if (env == nullptr || env[0] == '\0') return VDEV_REPLY_TIMEOUT_MS;
  char *end = nullptr;
  const long ms = strtol(env, &end, 10);
  if (*end != '\0' || ms < 1 || ms > 600000) return VDEV_REPLY_TIMEOUT_MS;
  return static_cast<int>(ms);
}

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits until `fd` is ready for `events` or the deadline passes: true when
// ready, false with ETIMEDOUT (or the poll error).
bool wait_ready(int fd, short events, int64_t deadline) {
  for (;;) {
    const int64_t left = deadline - now_ms();
    if (left <= 0) {
      errno = ETIMEDOUT;
      return false;
    }
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, int(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// A connected stream socket to `path`, blocking like any device node. The
// connection is made without waiting: a device whose backlog is full (one
// that no longer accepts) fails it with EAGAIN instead of blocking the caller.
int connect_socket(const char *path) {
  sockaddr_un addr;
  if (unix_address(path, &addr) < 0) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) < 0 ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0) {
    int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// Sends every byte of the iovecs before the deadline, resuming after partial
// sends.
bool send_all(int fd, iovec *iov, int iovcnt, int64_t deadline) {
  msghdr msg{};
  msg.msg_iov = iov;
  msg.msg_iovlen = iovcnt;
  while (msg.msg_iovlen > 0) {
    ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && wait_ready(fd, POLLOUT, deadline)) continue;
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

// Receives exactly `len` bytes before the deadline; a peer that closed gives
// false with errno 0.
bool recv_all(int fd, void *buf, size_t len, int64_t deadline) {
  char *p = static_cast<char *>(buf);
  while (len > 0) {
    ssize_t n = recv(fd, p, len, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && wait_ready(fd, POLLIN, deadline)) continue;
    if (n == 0) errno = 0;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// Replaces the connection behind a broken virtual descriptor with a new one,
// under the same descriptor number (the caller keeps its descriptor).
bool reconnect(int fd, dev_state &s) {
  const int fresh = connect_socket(s.path);
  if (fresh < 0 || dup3(fresh, fd, O_CLOEXEC) < 0) {
    if (!s.reported)
      log_print(STDERR_FILENO, "%s:%d: device %s: cannot reconnect: %m\n", DEV_WHERE, s.path);
    s.reported = true;
    if (fresh >= 0) close(fresh);
    return false;
  }
  close(fresh);
  if (s.reported) log_print(STDERR_FILENO, "%s:%d: device %s: reconnected\n", DEV_WHERE, s.path);
  s.broken = false;
  s.reported = false;
  return true;
}

// One request to a virtual device and its reply: the reply's result, with
// errno set from the reply when it is negative. A device that went away, or
// gave no whole reply within the time limit, gives -1 with EIO, as a driver
// that stopped answering would; what is left of the exchange on the
// connection cannot be trusted, so the next request connects anew.
int vdev_call(int fd, uint32_t op, uint32_t request, const void *data, size_t len) {
  if (len > UINT32_MAX) {
    errno = EINVAL;
    return -1;
  }
  dev_state &s = g_state[fd];
  if (s.broken && !reconnect(fd, s)) {
    errno = EIO;
    return -1;
  }
  vdev_request_header head{op, request, static_cast<uint32_t>(len)};
  iovec iov[2] = {{&head, sizeof(head)}, {const_cast<void *>(data), len}};
  vdev_reply reply{};
  const int limit = s.timeout_ms;
  const int64_t deadline = now_ms() + limit;
  if (!send_all(fd, iov, len > 0 ? 2 : 1, deadline) ||
      !recv_all(fd, &reply, sizeof(reply), deadline)) {
    if (errno == ETIMEDOUT)
      log_print(STDERR_FILENO, "%s:%d: device %s: no reply within %d ms to request %u (op %u)\n",
              DEV_WHERE, s.path, limit, request, op);
    else if (errno == 0 || errno == EPIPE || errno == ECONNRESET)
      log_print(STDERR_FILENO, "%s:%d: device %s: connection closed by the device\n", DEV_WHERE,
              s.path);
    else
      log_print(STDERR_FILENO, "%s:%d: device %s: request failed: %m\n", DEV_WHERE, s.path);
    s.broken = true;
    errno = EIO;
    return -1;
  }
  if (reply.result < 0) errno = reply.err;
  return reply.result;
}

// The partition size ioctls, as the Linux kernel defines them (uapi
// linux/fs.h and mtd/mtd-abi.h): an _IOR number is direction 2 (read) in
// bits 30-31, the argument size in bits 16-29, the type and the number.
constexpr unsigned long ioctl_read(unsigned type, unsigned nr, size_t size) {
  return (2ul << 30) | (static_cast<unsigned long>(size) << 16) | (type << 8) | nr;
}

// struct mtd_info_user of the MTD character devices.
struct mtd_info_user {
  uint8_t type;
  uint32_t flags;
  uint32_t size;  // the partition's size in bytes
  uint32_t erasesize;
  uint32_t writesize;
  uint32_t oobsize;
  uint64_t padding;
};
static_assert(sizeof(mtd_info_user) == 32);

// BLKGETSIZE64 is declared with size_t as its size (4 bytes on the 32-bit
// terminal) although the argument is always a uint64_t.
constexpr unsigned long BLKGETSIZE64_REQ = ioctl_read(0x12, 114, sizeof(size_t));
constexpr unsigned long MEMGETINFO_REQ = ioctl_read('M', 1, sizeof(mtd_info_user));
constexpr unsigned MTD_CHAR_MAJOR = 90;

}  // namespace

namespace {

// dev_path with the root already looked up (null or empty: none).
int rooted_path(const char *root, const char *path, char *out, size_t size) {
  if (root == nullptr || path == nullptr || path[0] != '/') root = "";
  if (path == nullptr) path = "";
  const size_t head = strlen(root), tail = strlen(path);
  if (head + tail >= size) {
    errno = ENAMETOOLONG;
    return -1;
  }
  memcpy(out, root, head);
  memcpy(out + head, path, tail + 1);
  return static_cast<int>(head + tail);
}

// UISVR_ROOT's value, or null. A device is opened on every screen and the
// environment is searched from its start, so the entry found is kept and
// only looked for again when the environment array, or that entry of it, is
// no longer what it was (setenv, putenv and unsetenv each change one or the
// other).
const char *device_root() {
  static constexpr char NAME[] = "UISVR_ROOT=";
  static char **array = nullptr, **slot = nullptr, *entry = nullptr;
  if (array != nullptr && environ == array && *slot == entry) return entry + sizeof(NAME) - 1;
  array = nullptr;
  for (char **at = environ; at != nullptr && *at != nullptr; ++at)
    if (strncmp(*at, NAME, sizeof(NAME) - 1) == 0) {
      array = environ;
      slot = at;
      entry = *at;
      return entry + sizeof(NAME) - 1;
    }
  return nullptr;
}

}  // namespace

int dev_path(const char *path, char *out, size_t size) { return rooted_path(device_root(), path, out, size); }

namespace {

// A descriptor opened here is forgotten again when no record could be made.
int tracked(int fd, dev_kind kind, const char *path) {
  dev_state *s = track(fd);
  if (s == nullptr) {
    close(fd);
    errno = ENOMEM;
    return -1;
  }
  s->kind = kind;
  // Read here rather than per request: the environment is looked up by a
  // linear search, and a frame is several requests.
  if (kind == DEV_VIRTUAL) s->timeout_ms = reply_timeout_ms();
  // A virtual device's path fits: it was connected to through a socket address.
  if (path != nullptr) memcpy(s->path, path, std::min(strlen(path) + 1, sizeof(s->path)));
  s->path[sizeof(s->path) - 1] = '\0';
  return fd;
}

}  // namespace

int dev_open(const char *path, int flags) {
  char real[PATH_MAX];
  const char *root = device_root();
  if (rooted_path(root, path, real, sizeof(real)) < 0) return -1;
  const bool rooted = root != nullptr && root[0] != '\0';
  struct stat st{};
  const bool found = stat(real, &st) == 0;
  // Only a device root holds virtual devices: on the terminal a socket at a
  // device path is somebody else's, and open(2) refuses it (ENXIO).
  if (rooted && found && S_ISSOCK(st.st_mode)) {
    // connect_socket refuses a path longer than a socket address holds.
    int fd = connect_socket(real);
    if (fd < 0) return -1;
    return tracked(fd, DEV_VIRTUAL, real);
  }
  int fd = open(real, flags | O_CLOEXEC);
  if (fd < 0) return -1;
  // The kind is that of what was opened, not of what stat() saw before.
  if (fstat(fd, &st) < 0) st.st_mode = 0;
  return tracked(fd, S_ISREG(st.st_mode) ? DEV_IMAGE : DEV_PLAIN, nullptr);
}

ssize_t dev_read(int fd, void *buf, size_t count) { return read(fd, buf, count); }

namespace {

// Writes `count` bytes of 0xFF (erased flash) at `at`, a block at a time;
// 0 or -1.
int erase_range(int fd, off_t at, size_t count) {
  char erased[4096];
  memset(erased, 0xff, sizeof(erased));
  while (count > 0) {
    const size_t n = std::min(count, sizeof(erased));
    if (pwrite(fd, erased, n, at) != ssize_t(n)) return -1;
    at += off_t(n);
    count -= n;
  }
  return 0;
}

// A write to a partition image: cut at the image's end, and subject to the
// power cut of dev_limit_image_writes.
ssize_t image_write(int fd, const void *buf, size_t count) {
  struct stat st{};
  const off_t pos = lseek(fd, 0, SEEK_CUR);
  if (pos < 0 || fstat(fd, &st) < 0) return -1;
  const size_t room = pos < st.st_size ? static_cast<size_t>(st.st_size - pos) : 0;
  count = std::min(count, room);
  if (g_image_writes_left == 0) {
    const size_t kept = std::min(g_cut_partial, count);
    if (kept > 0 && pwrite(fd, buf, kept, pos) != ssize_t(kept)) return -1;
    if (g_cut_erase && count > kept && erase_range(fd, pos + off_t(kept), count - kept) < 0) return -1;
    // Only the write the power went in is cut; the ones after do nothing.
    g_cut_partial = 0;
    g_cut_erase = false;
    errno = EIO;
    return -1;
  }
  if (g_image_writes_left > 0) --g_image_writes_left;
  if (count == 0) return 0;
  return write(fd, buf, count);
}

}  // namespace

ssize_t dev_write(int fd, const void *buf, size_t count) {
  switch (kind_of(fd)) {
    case DEV_VIRTUAL:
      return vdev_call(fd, VDEV_OP_WRITE, 0, buf, count);
    case DEV_IMAGE:
      return image_write(fd, buf, count);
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
  if (dev_state *s = state_of(fd)) *s = dev_state{};
  return close(fd);
}

int dev_sync(int fd) {
  if (kind_of(fd) == DEV_VIRTUAL) return 0;
  if (fdatasync(fd) == 0) return 0;
  // A node without synchronisation (EINVAL, EROFS) has nothing to flush.
  return errno == EINVAL || errno == EROFS ? 0 : -1;
}

void dev_limit_image_writes(long writes, size_t partial, bool erase_rest) {
  g_image_writes_left = writes < 0 ? -1 : writes;
  g_cut_partial = writes < 0 ? 0 : partial;
  g_cut_erase = writes >= 0 && erase_rest;
}

off_t dev_partition_size(int fd) {
  struct stat st{};
  if (kind_of(fd) == DEV_VIRTUAL || fstat(fd, &st) < 0) return -1;
  if (S_ISREG(st.st_mode)) return st.st_size;
  if (S_ISBLK(st.st_mode)) {
    uint64_t size = 0;
    if (ioctl(fd, BLKGETSIZE64_REQ, &size) < 0 || size > uint64_t(std::numeric_limits<off_t>::max())) return -1;
    return off_t(size);
  }
  if (S_ISCHR(st.st_mode) && major(st.st_rdev) == MTD_CHAR_MAJOR) {
    mtd_info_user info{};
    if (ioctl(fd, MEMGETINFO_REQ, &info) < 0) return -1;
    return off_t(info.size);
  }
  return -1;
}
