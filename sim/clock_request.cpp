/*
 * Sends a clock advance as eight bytes on a connection and collects the eight-byte answer, using
 * one buffer for both directions. The answer may arrive in pieces; *answer is written only once
 * all eight bytes are in, so a timeout or a closed connection leaves it untouched.
 */
#include "sim/clock_request.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "sim/socket_util.h"

namespace sim {

void clock_encode(int64_t value, unsigned char out[8]) {
  const auto v = static_cast<uint64_t>(value);
  // Shifting fixes the byte order whatever the host's: 1000 is 0x3E8 and gives E8 03, then six
  // zero bytes.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

int64_t clock_decode(const unsigned char in[8]) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | in[i];
  return static_cast<int64_t>(v);
}

clock_reply clock_request(int fd, int64_t advance_ms, std::chrono::steady_clock::time_point deadline,
                          int64_t *answer) {
  unsigned char buf[8];
  clock_encode(advance_ms, buf);
  if (!send_all(fd, buf, sizeof buf)) return CLOCK_CLOSED;
  size_t have = 0;
  while (have < sizeof buf) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    // Once the deadline has passed the wait is 0, which still picks up bytes that have already
    // arrived.
    const int ready = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return CLOCK_CLOSED;
    if (ready == 0) return CLOCK_TIMED_OUT;
    const ssize_t n = read(fd, buf + have, sizeof buf - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return CLOCK_CLOSED;
    have += static_cast<size_t>(n);
  }
  *answer = clock_decode(buf);
  return CLOCK_ANSWERED;
}

}  // namespace sim
