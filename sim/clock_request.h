// The controlling end of the server's manual clock (UISVR_CLOCK_SOCKET), as
// the simulator and the test kit drive it: each request is 8 bytes, the
// milliseconds to advance, answered by 8 bytes, the server's timer clock
// since its start (both little-endian int64; -1 answers a request out of
// range).
#pragma once

#include <chrono>
#include <cstdint>

namespace sim {

// The 8 little-endian bytes of a request or an answer.
void clock_encode(int64_t value, unsigned char out[8]);
int64_t clock_decode(const unsigned char in[8]);

enum clock_reply { CLOCK_ANSWERED = 1, CLOCK_TIMED_OUT = 0, CLOCK_CLOSED = -1 };

// Sends one request on the connection `fd` and reads its answer into
// *answer before `deadline`. CLOCK_CLOSED when the connection failed or
// ended on the way.
clock_reply clock_request(int fd, int64_t advance_ms, std::chrono::steady_clock::time_point deadline,
                          int64_t *answer);

}  // namespace sim
