/*
 * Blocks a thread until a condition holds, testing it again when the change count has moved,
 * against one deadline that repeated notifications cannot extend.
 */
#include "sim/event_waiter.h"

namespace sim {

void EventWaiter::notify() {
  {
    std::lock_guard lock(mu_);
    ++changes_;
  }
  cv_.notify_all();
}

bool EventWaiter::wait_until(const std::function<bool()> &pred,
                             std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mu_);
  for (;;) {
    const uint64_t seen = changes_;
    lock.unlock();
    if (pred()) return true;
    lock.lock();
    // On timeout the condition gets one last evaluation, which decides the result.
    if (!cv_.wait_until(lock, deadline, [&] { return changes_ != seen; })) {
      lock.unlock();
      return pred();
    }
  }
}

}  // namespace sim
