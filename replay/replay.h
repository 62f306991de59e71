// Replaying a recording (docs/recording.md) against a server: a fresh device
// root with the recorded start state, the server started on it on the
// manual clock (any command: the host's uisvr, the ARM one under qemu-arm),
// and the recorded inputs given to it one at a time, each once the server
// has finished with the one before. The clients' bytes are played from the
// recording, so no application is needed. After each step, what the server
// sent (frames and other device requests, packets, hang-ups, FIFO bytes) is
// checked against what was recorded; the first difference ends the replay,
// with its step and, for a frame, both frames and their difference as PNG.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "recording/recording.h"

namespace replay {

struct Options {
  std::vector<std::string> server;          // the server's command line
  std::string out_dir = ".";                 // where the PNGs of a difference go
  std::chrono::milliseconds wait{20000};     // bound of every wait for the server
  std::function<void(const std::string &)> progress;  // a line per step, when set
};

// Exit statuses of uisvr-replay.
enum Status { equal = 0, differs = 1, bad_file = 2, cannot_run = 3 };

struct Result {
  Status status = cannot_run;
  std::string message;          // what differs, or why it could not run
  size_t steps = 0;             // steps replayed
  size_t frames = 0;            // frames compared
  size_t packets = 0;           // bytes of packets compared
  std::vector<std::string> pictures;  // PNGs written for a difference
};

Result run(const rec::Recording &recording, const Options &options);

}  // namespace replay
