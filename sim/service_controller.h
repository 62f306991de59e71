// The terminal's service controller, as far as the server sees it: the FIFO
// /tmp/svcctl, into which the server writes commands such as "start reboot".
//
// With reading on, the controller holds the FIFO open for reading on a thread
// of its own and collects every byte that any number of writers, one after
// another, put into it. It also holds a write end itself, so the FIFO never
// reports end of file between two writers and the thread never spins. With
// reading off the FIFO exists but nobody reads it: a writer's non-blocking
// open fails with ENXIO, as on a terminal whose controller is not running.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "sim/event_waiter.h"
#include "sim/socket_util.h"

namespace sim {

class ServiceController {
 public:
  // Called on the reading thread with each chunk of bytes as it arrives.
  using Observer = std::function<void(const std::string &)>;

  // Makes the FIFO at `path` (one left there by an earlier run is reused);
  // throws std::system_error.
  explicit ServiceController(std::string path, bool reading = true);
  // Stops reading and removes the FIFO.
  ~ServiceController();
  ServiceController(const ServiceController &) = delete;
  ServiceController &operator=(const ServiceController &) = delete;

  const std::string &path() const { return path_; }
  bool reading() const { return read_fd_.get() >= 0; }

  std::string received() const;  // every byte read so far, in order
  bool wait_for_bytes(size_t n, std::chrono::milliseconds timeout = default_timeout) const;
  bool wait_until(const std::function<bool()> &pred,
                  std::chrono::milliseconds timeout = default_timeout) const;

  void set_observer(Observer observer);

 private:
  void serve();

  const std::string path_;
  UniqueFd read_fd_;   // when reading
  UniqueFd write_fd_;  // our own write end, so that no writer means no EOF
  UniqueFd wake_fd_;
  std::thread thread_;

  mutable std::mutex mu_;  // guards the members below
  std::string received_;
  Observer observer_;

  EventWaiter waiter_;
};

}  // namespace sim
