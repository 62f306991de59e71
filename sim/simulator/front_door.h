// The simulator's port, in front of its page server: one thread takes each
// connection and reads its whole request (the header, and the body of the
// length it announces) within a deadline, so that a slow or stuck client
// holds no worker of the page server; a request read in full goes on to
// the page server over a Unix socket of its own (the page server then reads
// it at once), and its answer back, on a thread for each request. A request
// not read in full within the deadline is answered 408 and closed.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/socket_util.h"

namespace simulator {

// How far the bytes of a request have come.
enum class RequestBytes { more, whole, header_too_long };

// The largest body a request for `path` may have.
using BodyLimit = std::function<size_t(const std::string &path)>;

// The header ends at the first empty line, and has at most `max_header`
// bytes; the request is whole once its body of Content-Length bytes is
// there. A body longer than its path's `max_body`, a chunked one or a
// length that is not a number is left to the page server to refuse: the
// request is whole at its header.
RequestBytes request_bytes(std::string_view bytes, size_t max_header, const BodyLimit &max_body);

class FrontDoor {
 public:
  struct Limits {
    std::chrono::milliseconds deadline{5000};  // for the whole request
    size_t max_header = 16 * 1024;
    BodyLimit max_body = [](const std::string &) { return size_t{0}; };
    int max_reading = 128;   // connections whose request is still coming
    int max_relaying = 64;   // requests with the page server at once
  };

  explicit FrontDoor(Limits limits) : limits_(limits) {}
  ~FrontDoor();  // stop()
  FrontDoor(const FrontDoor &) = delete;
  FrontDoor &operator=(const FrontDoor &) = delete;

  // Listens on 127.0.0.1:port (0: any free port); false with *error.
  bool bind(int port, std::string *error);
  int port() const { return port_; }
  // Serves on a thread of its own, passing requests on to the Unix socket
  // at `inner`.
  void start(std::string inner);
  // Closes every connection, waiting or passed on, and ends the threads.
  void stop();

 private:
  struct Reading {
    sim::UniqueFd fd;
    std::string bytes;
    std::chrono::steady_clock::time_point deadline;
  };
  struct Relay {
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void serve();
  void take_connections();
  bool read_more(Reading &r);
  void pass_on(Reading &r);
  void join_finished_relays(bool all);

  Limits limits_;
  int port_ = 0;
  std::string inner_;
  sim::UniqueFd listen_fd_;
  sim::UniqueFd stop_fd_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<Reading> reading_;
  std::list<std::unique_ptr<Relay>> relays_;  // only on the front's thread, and after it in stop()
  std::atomic<int> relaying_{0};
};

// Answers `status` with the plain text "uisvr-sim: WHY" on `fd` without
// waiting, as far as the socket takes it, before the connection is closed.
void answer_and_close(sim::UniqueFd fd, int status, const char *reason, const std::string &why);

// Carries the bytes between `client` and a new connection to the Unix
// socket `inner`, `request` first, until the page server has answered or
// `stop_fd` turns readable.
void relay_request(sim::UniqueFd client, std::string request, const std::string &inner, int stop_fd);

}  // namespace simulator
