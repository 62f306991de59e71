// The manual clock moved by another process: the simulator and the test kit
// run the server binary with UISVR_CLOCK_SOCKET=PATH, a Unix stream socket
// they listen on, and drive its timers as the in-process tests do.
//
// Requests and answers are 8-byte little-endian integers: the controller
// sends the milliseconds to advance (0 to one day), the server moves the
// clock on, running every timer that comes due in order, and answers the
// timer clock's milliseconds since start (-1 for a request out of range).
// What the due timers sent to the devices was sent before the answer.
//
// The link is non-blocking. A controller that waits for each answer always
// has room for the next; one that sends requests and reads no answers fills
// the socket after some ten thousand of them, and is then given
// ANSWER_WAIT_MS to make room before it is dropped, so that the server's
// clients are never kept waiting on it for longer.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/clock.h"
#include "runtime/control.h"
#include "runtime/runtime.h"

namespace {

constexpr int64_t max_advance_ms = 86400000;
constexpr int ANSWER_WAIT_MS = 1000;  // real time a full link is given to drain (the log says 1 s)

struct clock_link {
  int fd;
  unsigned char request[8];
  size_t have;  // bytes of `request` read so far
};

int64_t read_le64(const unsigned char *p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

void write_le64(unsigned char *p, int64_t value) {
  auto v = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

int64_t real_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Sends the whole answer, waiting at most ANSWER_WAIT_MS of real time for
// room. Null when sent, else why not (for the log).
const char *send_answer(int fd, const unsigned char *data, size_t n) {
  const int64_t deadline = real_ms() + ANSWER_WAIT_MS;
  while (n > 0) {
    ssize_t w = send(fd, data, n, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (w > 0) {
      data += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return "write failed";
    const int64_t left = deadline - real_ms();
    if (left <= 0) return "not read by its controller for 1 s";
    pollfd room{fd, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(left));
  }
  return nullptr;
}

void drop_link(clock_link *link, const char *why) {
  __debug_log(LOG_NOTICE, __func__, __FILE_NAME__, __LINE__,
              "clock socket %s: the clock stands still from now on", why);
  unregister_sock(link->fd, link, nullptr);
  close(link->fd);
  free(link);
}

void on_request(void *context, int) {
  auto *link = static_cast<clock_link *>(context);
  ssize_t n = read(link->fd, link->request + link->have, sizeof link->request - link->have);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    drop_link(link, n == 0 ? "closed" : strerror(errno));
    return;
  }
  link->have += static_cast<size_t>(n);
  if (link->have < sizeof link->request) return;
  link->have = 0;
  const int64_t ms = read_le64(link->request);
  int64_t answer = -1;
  if (ms >= 0 && ms <= max_advance_ms) {
    app_advance(ms);
    answer = clock_now_ms();
  }
  unsigned char reply[8];
  write_le64(reply, answer);
  if (const char *why = send_answer(link->fd, reply, sizeof reply)) drop_link(link, why);
}

}  // namespace

int clock_socket_start() {
  const char *path = getenv("UISVR_CLOCK_SOCKET");
  if (path == nullptr || *path == '\0') return 0;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (strlen(path) >= sizeof addr.sun_path) {
    __debug_log(LOG_FAILED, __func__, __FILE_NAME__, __LINE__, "clock socket %s: path too long", path);
    return -1;
  }
  memcpy(addr.sun_path, path, strlen(path) + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
    __debug_log(LOG_SYSERR, __func__, __FILE_NAME__, __LINE__, "clock socket %s: cannot connect: %s", path,
                strerror(errno));
    if (fd >= 0) close(fd);
    return -1;
  }
  auto *link = static_cast<clock_link *>(calloc(1, sizeof(clock_link)));
  if (link == nullptr) {
    __debug_log(LOG_FAILED, __func__, __FILE_NAME__, __LINE__, "clock socket %s: out of memory", path);
    close(fd);
    return -1;
  }
  link->fd = fd;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  app_use_manual_clock(static_cast<int64_t>(time(nullptr)));
  if (register_sock(fd, SOCK_EV_READ, link, on_request) < 0) {
    __debug_log(LOG_FAILED, __func__, __FILE_NAME__, __LINE__, "clock socket %s: cannot watch it", path);
    close(fd);
    free(link);
    return -1;
  }
  return 0;
}
