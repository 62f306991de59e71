// The replay's terminal: a device root with the recorded start state, the
// server running on it on a clock the replay moves, the clients it plays,
// and everything the server sent, as events of a recording.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recording/recording.h"
#include "sim/device_root.h"
#include "testkit/child.h"
#include "testkit/clock_link.h"
#include "testkit/output_log.h"

namespace replay {

class Terminal {
 public:
  // Throws std::runtime_error for a start state it cannot lay out.
  Terminal(const rec::Recording &r, std::vector<std::string> server, std::chrono::milliseconds wait);
  ~Terminal();

  // Starts the server (stopping one that runs) and waits for its clock;
  // false with *error.
  bool boot(std::string *error);
  bool key(uint8_t code, std::string *error);
  bool connect(uint32_t conn, std::string *error);
  // Sends the bytes and waits until the server has read them all.
  bool send(uint32_t conn, const std::vector<uint8_t> &bytes, std::string *error);
  void close(uint32_t conn);
  // Moves the clock on; the server's answer, or -1 with *error.
  int64_t advance(int64_t ms, std::string *error);
  // Round trips until one brings no new output (at least two); false with
  // *error when the server does not answer.
  bool settle(std::string *error);
  // The next request to `device` of (op, request) is answered so.
  void fail_next(rec::Device device, uint32_t op, uint32_t request, int32_t result, int32_t err);

  // What the server sent since the last take: device requests and frames
  // (frames with their bytes in `bytes`), packets, hang-ups; the FIFO's
  // whole reading so far.
  std::vector<rec::Event> take_outputs();
  std::string fifo();
  // Waits until the FIFO's reader has `n` bytes; false after the bound.
  bool wait_fifo(size_t n);
  std::string server_log();

 private:
  void lay_out(const rec::Recording &r);
  void on_device(rec::Device device, const sim::Request &req, const vdev_reply &reply);
  void read_clients();

  std::vector<std::string> command_;
  std::chrono::milliseconds wait_;
  std::unique_ptr<sim::DeviceRoot> root_;
  std::unique_ptr<uisvr::testkit::detail::ClockLink> clock_;
  std::unique_ptr<uisvr::testkit::detail::OutputLog> log_;
  uisvr::testkit::detail::Child server_;
  std::map<uint32_t, int> clients_;  // recorded number -> our descriptor

  mutable std::mutex mu_;  // guards outputs_ (the devices' threads)
  std::vector<rec::Event> outputs_;
};

}  // namespace replay
