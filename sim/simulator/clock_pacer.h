// The server's clock moved on in real time by the simulator itself: with
// --record on the real clock, the server runs on the clock socket as on the
// manual clock, and this moves it on every few milliseconds by the real
// time that passed (times the clock's speed). Each move is a step of the
// recording like any other, so that the replay gives the server the same
// time between the same inputs; the server's timers run at the steps, up
// to one step (20 ms of real time) late.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace simulator {

class ClockPacer {
 public:
  // Moves the clock on `ms`; the clock's answer, or -1 with *error.
  using Advance = std::function<int64_t(int64_t ms, std::string *error)>;

  ClockPacer(Advance advance, int speed);
  ~ClockPacer();  // stop()
  ClockPacer(const ClockPacer &) = delete;
  ClockPacer &operator=(const ClockPacer &) = delete;
  void stop();

 private:
  void run();

  Advance advance_;
  const int speed_;
  std::mutex mu_;
  std::condition_variable stop_cv_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace simulator
