// The virtual keypad at /dev/kbd: a listening Unix stream socket. The server
// connects to it and reads raw scan-code bytes, as from the real driver: the
// key's code on press, the code with bit 7 set on release.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/event_waiter.h"
#include "sim/socket_util.h"

namespace sim {

constexpr uint8_t key_release_bit = 0x80;

class VirtualKeypad {
 public:
  explicit VirtualKeypad(std::string path);  // throws std::system_error
  ~VirtualKeypad();
  VirtualKeypad(const VirtualKeypad &) = delete;
  VirtualKeypad &operator=(const VirtualKeypad &) = delete;

  const std::string &path() const { return path_; }

  // Sends one byte to the latest connection; false when none is open or the
  // send failed.
  bool send(uint8_t byte);
  bool press(uint8_t code) { return send(code); }
  bool release(uint8_t code) { return send(code | key_release_bit); }

  bool connected() const;      // at least one connection open now
  size_t connections() const;  // connections accepted so far
  bool wait_connected(std::chrono::milliseconds timeout = default_timeout) const;
  // Re-evaluated after each connection and disconnection.
  bool wait_until(const std::function<bool()> &pred,
                  std::chrono::milliseconds timeout = default_timeout) const;

 private:
  void serve();

  const std::string path_;
  UniqueFd listen_fd_;
  UniqueFd wake_fd_;  // signalled by the destructor
  std::thread thread_;

  // Guards conns_: send() uses the latest while the serving thread accepts
  // and drops connections, so a descriptor is never closed under a send.
  mutable std::mutex mu_;
  std::vector<UniqueFd> conns_;  // open connections, latest last
  size_t accepted_ = 0;

  EventWaiter waiter_;
};

}  // namespace sim
