// The recording of a session as it happens (docs/recording.md), for the
// simulator (sim/simulator/record_session.h) and whatever else drives a
// server binary on the manual clock: the turn that every input of the
// server takes while recording, so that inputs that come by different doors
// (keys and the clock from the page's workers, clients from the relay)
// reach the server one at a time, each only once the server has finished
// with the one before; and the events, in that order.
//
// An input is delivered, then settled: the clock socket is asked to move on
// 0 ms, again and again, until a round trip brings no new output (and at
// least twice). The server's loop takes its ready descriptors in the order
// they became ready, so the input, sent before the request, is dealt with
// before the answer; what it queued for a client is written in the next turn,
// which the second round trip waits for. Outputs that came meanwhile (device
// requests, reported by the devices while the server waits for their reply;
// packets and hang-ups, drained from the relay; FIFO bytes) belong to the
// input's step.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vdev_wire.h"
#include "recording/recording.h"
#include "sim/virtual_device.h"

namespace rec {

class Recorder {
 public:
  struct Hooks {
    // Moves the server's clock on (0: a round trip); its answer, or -1.
    std::function<int64_t(int64_t ms, std::string *error)> advance;
    // Reads what the server sent to the relayed clients (Recorder::packet,
    // Recorder::hangup); called within the turn.
    std::function<void()> drain;
    // Everything the FIFO received so far, once its reader has taken all.
    std::function<std::string()> fifo;
  };

  explicit Recorder(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Runs `f` alone: no input reaches the server meanwhile.
  template <typename F>
  auto turn(F f) {
    std::lock_guard lock(turn_mu_);
    return f();
  }

  // The same for a thread that another may stop while it waits for its turn
  // (a relay whose owner ends it within a turn of its own, and waits for it
  // to end): false, and `f` not run, once `stop` is set.
  template <typename F>
  bool turn_unless(const std::atomic<bool> &stop, F f) {
    std::unique_lock lock(turn_mu_, std::defer_lock);
    while (!lock.try_lock_for(std::chrono::milliseconds(2)))
      if (stop) return false;
    if (stop) return false;
    f();
    return true;
  }

  // Within a turn: starts a new recording with the start state of the
  // device root at `root` (the pictures and partitions that are there) and
  // the notes; recording() from now on.
  void begin(const std::string &root, std::vector<std::pair<std::string, std::string>> meta);
  // The time now in UTC as the "recorded-at" note gives it
  // (2026-12-26T09:30:00Z).
  static std::string utc_now();
  bool recording() const;
  // Within a turn: ends the recording; its bytes.
  std::string end();
  // The bytes of the recording so far, which goes on (a test that failed
  // keeps what led to its failure).
  std::string snapshot() const;

  // Within a turn: records the input `e` (its clock set here), runs
  // `deliver`, then settles. Without a recording only `deliver` runs.
  void input(Event e, const std::function<void()> &deliver);
  // Within a turn, after a boot input: the server's clock starts again at 0.
  void clock_restarted();
  // Within a turn: the clock's answer after a clock input.
  void clock_now(int64_t ms);

  // Outputs, from any thread.
  void device(Device device, const sim::Request &req, const vdev_reply &reply);
  void packet(uint32_t conn, const char *bytes, size_t n);
  void hangup(uint32_t conn);

  size_t steps() const;  // inputs recorded so far

 private:
  void settle();
  void output(Event e);
  size_t outputs() const;

  Hooks hooks_;
  std::timed_mutex turn_mu_;

  mutable std::mutex mu_;  // guards the members below
  bool recording_ = false;
  Recording rec_;
  BlobTable blobs_;
  int64_t now_ = 0;          // the server's clock, as last answered
  size_t outputs_ = 0;       // outputs recorded so far
  size_t steps_ = 0;
  size_t fifo_seen_ = 0;     // bytes of the FIFO's reading already recorded
};

}  // namespace rec
