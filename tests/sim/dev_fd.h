// Test helpers over the device layer: a descriptor that dev_close()s itself,
// and payload bytes built independently of the code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/device.h"

class DevFd {
 public:
  DevFd(const char *terminal_path, int flags) : fd_(dev_open(terminal_path, flags)) {}
  ~DevFd() {
    if (fd_ >= 0) dev_close(fd_);
  }
  DevFd(const DevFd &) = delete;
  DevFd &operator=(const DevFd &) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Little-endian 32-bit words, as a request payload carries them.
inline std::vector<uint8_t> words(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return out;
}

inline std::vector<uint8_t> bytes(const std::string &s) { return {s.begin(), s.end()}; }
