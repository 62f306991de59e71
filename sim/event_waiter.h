// Waiting on the virtual hardware. A test thread waits until a condition over
// a device's state holds, woken each time the device's serving thread reports
// a change; tests never sleep a fixed time, they wait with a safety timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace sim {

// Generous bound for a wait that should end almost at once: reached only when
// the awaited event never comes.
inline constexpr std::chrono::milliseconds default_timeout{5000};

class EventWaiter {
 public:
  // Called by the serving thread after each change of the watched state,
  // once the change is visible through the device's accessors.
  void notify();

  // Waits until pred() holds or `timeout` passes; gives the last value of
  // pred(). pred runs on the calling thread with no lock of this class held,
  // so it may call any accessor of the device, which takes the device's own
  // lock. A change between two evaluations is never missed: the change count
  // is taken before each evaluation and the wait ends when it moves.
  bool wait_until(const std::function<bool()> &pred, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  uint64_t changes_ = 0;  // notify() calls so far
};

}  // namespace sim
