#include "sim/clock_request.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "sim/socket_util.h"

namespace sim {

clock_reply clock_request(int fd, int64_t advance_ms, std::chrono::steady_clock::time_point deadline,
                          int64_t *answer) {
  unsigned char buf[8];
  const auto v = static_cast<uint64_t>(advance_ms);
  for (int i = 0; i < 8; ++i) buf[i] = static_cast<unsigned char>(v >> (8 * i));
  if (!send_all(fd, buf, sizeof buf)) return CLOCK_CLOSED;
  size_t have = 0;
  while (have < sizeof buf) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return CLOCK_CLOSED;
    if (ready == 0) return CLOCK_TIMED_OUT;
    const ssize_t n = read(fd, buf + have, sizeof buf - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return CLOCK_CLOSED;
    have += static_cast<size_t>(n);
  }
  uint64_t got = 0;
  for (int i = 7; i >= 0; --i) got = got << 8 | buf[i];
  *answer = static_cast<int64_t>(got);
  return CLOCK_ANSWERED;
}

}  // namespace sim
