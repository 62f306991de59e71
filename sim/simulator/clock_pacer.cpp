#include "sim/simulator/clock_pacer.h"

namespace simulator {

namespace {

using std::chrono::steady_clock;

constexpr auto step = std::chrono::milliseconds(20);
// A server that could not be moved for longer (restarting, stopped) does
// not catch up more than this at once: its time stood still meanwhile.
constexpr int64_t max_catch_up_ms = 1000;

}  // namespace

ClockPacer::ClockPacer(Advance advance, int speed)
    : advance_(std::move(advance)), speed_(speed < 1 ? 1 : speed), thread_([this] { run(); }) {}

ClockPacer::~ClockPacer() { stop(); }

void ClockPacer::stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ClockPacer::run() {
  auto last = steady_clock::now();
  int64_t owed_us = 0;  // real time not yet given to the server, times the speed
  std::unique_lock lock(mu_);
  while (!stop_cv_.wait_for(lock, step, [this] { return stopping_; })) {
    lock.unlock();
    const auto now = steady_clock::now();
    owed_us += std::chrono::duration_cast<std::chrono::microseconds>(now - last).count() * speed_;
    last = now;
    const int64_t ms = std::min(owed_us / 1000, max_catch_up_ms * speed_);
    std::string error;
    if (ms > 0 && advance_(ms, &error) >= 0) owed_us -= ms * 1000;
    if (owed_us > max_catch_up_ms * speed_ * 1000) owed_us = 0;
    lock.lock();
  }
}

}  // namespace simulator
