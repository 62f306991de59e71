// A virtual device: a Unix stream socket at a device node that answers the
// requests of the device layer (wire format in platform/vdev_wire.h).
//
// It serves every connection that comes, one after another or at once (the
// server may be restarted, a test may open the node itself), on a background
// thread of its own, because the caller makes blocking request/reply calls.
// Each request is recorded in order and answered: a write with its length, an
// ioctl with 0, unless a failure was injected for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vdev_wire.h"
#include "sim/event_waiter.h"
#include "sim/socket_util.h"

namespace sim {

// One request as the device received it.
struct Request {
  uint32_t op = 0;               // vdev_op
  uint32_t request = 0;          // the ioctl number, 0 for a write
  std::vector<uint8_t> payload;  // the bytes that followed the header

  // The i-th little-endian 32-bit word of the payload (the four ints of
  // request 161, the value of an op 3, ...); throws std::out_of_range past its
  // end.
  int32_t word(size_t i) const;
};

class VirtualDevice {
 public:
  // Called on the serving thread for each request, with the reply about to be
  // sent: the caller stays blocked until it returns.
  using Observer = std::function<void(const Request &, const vdev_reply &)>;

  // Binds the socket at `path` and starts serving; throws std::system_error.
  explicit VirtualDevice(std::string path);
  // Stops the thread, closes every connection and removes the node.
  virtual ~VirtualDevice();
  VirtualDevice(const VirtualDevice &) = delete;
  VirtualDevice &operator=(const VirtualDevice &) = delete;

  const std::string &path() const { return path_; }

  // Answers the next `times` requests with this op and request number (times
  // -1: all of them) with `result` and errno `err`, instead of the default.
  // A failure is result -1; a short write is e.g. fail(VDEV_OP_WRITE, 0, 0, 1,
  // 100). Rules are tried in the order given; the first that matches counts.
  void fail(uint32_t op, uint32_t request, int err, int times = 1, int32_t result = -1);
  void clear_failures();

  std::vector<Request> records() const;  // a copy, in arrival order
  size_t count() const;                  // requests since the start or clear()
  void clear();                          // forgets the records, keeps the failures
  // Whether records() keeps the requests (default on). A long-running
  // simulator turns it off: every frame would be kept otherwise.
  void keep_records(bool keep);

  bool wait_for_count(size_t n, std::chrono::milliseconds timeout = default_timeout) const;
  // Waits until pred() holds, re-evaluated after each request, connection and
  // disconnection; pred may call any accessor of this device.
  bool wait_until(const std::function<bool()> &pred,
                  std::chrono::milliseconds timeout = default_timeout) const;

  bool connected() const;     // at least one connection open now
  size_t connections() const;  // connections accepted so far
  bool wait_connected(std::chrono::milliseconds timeout = default_timeout) const;

  void set_observer(Observer observer);

 protected:
  // For a derived device: binds the socket but serves only once start() is
  // called at the end of the derived constructor, so that on_request never
  // runs on a half-built object. The derived destructor calls stop() first.
  struct deferred_start {};
  VirtualDevice(std::string path, deferred_start);
  void start();
  void stop();

  // Serving thread, for each request after it was recorded and before the
  // waiters are woken and the reply is sent.
  virtual void on_request(const Request &, const vdev_reply &) {}

 private:
  struct Failure {
    uint32_t op;
    uint32_t request;
    int err;
    int times;  // answers left, -1 for ever
    int32_t result;
  };
  struct Connection {
    UniqueFd fd;
    std::vector<uint8_t> in;  // bytes received, not yet a whole request
  };

  void serve();
  bool receive(Connection &conn);
  vdev_reply answer(const Request &req);

  const std::string path_;
  UniqueFd listen_fd_;
  UniqueFd wake_fd_;   // signalled by stop()
  std::thread thread_;

  mutable std::mutex mu_;         // guards the members below
  std::vector<Request> records_;  // when keep_ is set
  size_t count_ = 0;              // requests since start or clear()
  bool keep_ = true;
  std::vector<Failure> failures_;
  size_t open_ = 0;      // connections open now
  size_t accepted_ = 0;  // connections accepted so far
  Observer observer_;

  EventWaiter waiter_;
};

}  // namespace sim
