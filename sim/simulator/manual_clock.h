// The server's clock moved by the simulator (--manual-clock): a Unix stream
// socket in a temporary folder of its own, named to the server as
// UISVR_CLOCK_SOCKET. Each server started connects once; the latest
// connection is the running server's. A request is 8 bytes, the milliseconds
// to advance (little-endian), and the server answers the timer clock's
// milliseconds since its start once every timer that came due has run.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "sim/socket_util.h"

namespace simulator {

class ManualClock {
 public:
  ManualClock() = default;
  ~ManualClock();  // removes the socket and its folder
  ManualClock(const ManualClock &) = delete;
  ManualClock &operator=(const ManualClock &) = delete;

  // Makes and listens on the socket; false with *error.
  bool listen(std::string *error);
  const std::string &path() const { return path_; }

  // Moves the running server's clock on by `ms` (0 to one day); the timer
  // clock's milliseconds after it, or -1 with *error when no server is
  // connected within `wait` or it went away. One request at a time.
  int64_t advance(int64_t ms, std::chrono::milliseconds wait, std::string *error);

 private:
  bool take_latest_connection(std::chrono::milliseconds wait);
  int64_t request(int64_t ms, std::chrono::milliseconds wait, std::string *error);

  std::string dir_, path_;
  sim::UniqueFd listen_fd_;
  std::mutex mu_;  // one request at a time; guards conn_
  sim::UniqueFd conn_;
};

}  // namespace simulator
