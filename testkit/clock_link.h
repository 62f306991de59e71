// The kit's end of the server's manual clock: a Unix stream socket that the
// kit listens on and names to the server in UISVR_CLOCK_SOCKET. The server
// connects at start; the requests are those of sim/clock_request.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "sim/socket_util.h"

namespace uisvr::testkit::detail {

class ClockLink {
 public:
  // Listens at `path`; throws std::system_error.
  explicit ClockLink(std::string path);
  ~ClockLink();
  ClockLink(const ClockLink &) = delete;
  ClockLink &operator=(const ClockLink &) = delete;

  const std::string &path() const { return path_; }

  // Waits for the server's connection; false after `timeout` or as soon as
  // `end_fd` (the server's pidfd) turns readable: it ended first.
  bool accept_server(int end_fd, std::chrono::milliseconds timeout);
  // Sends one request and waits for its answer: the answer, or
  // no_answer when the server closed or did not answer in time.
  int64_t request(int64_t advance_ms, std::chrono::milliseconds timeout);

 private:
  std::string path_;
  sim::UniqueFd listen_fd_;
  sim::UniqueFd conn_;
};

// request()'s answer when there was none.
constexpr int64_t no_answer = -2;

}  // namespace uisvr::testkit::detail
