// What a Terminal holds (uisvr/testkit.h), shared by the kit's sources.
#pragma once

#include <memory>
#include <string>

#include <uisvr/testkit.h>

#include "sim/device_root.h"
#include "sim/event_waiter.h"
#include "testkit/child.h"
#include "testkit/clock_link.h"

namespace uisvr::testkit {

// Holds the process's one terminal: a second while one lives throws
// std::logic_error.
struct OneAtATime {
  OneAtATime();
  ~OneAtATime();
  OneAtATime(const OneAtATime &) = delete;
  OneAtATime &operator=(const OneAtATime &) = delete;
};

struct Terminal::Impl {
  OneAtATime only;  // first: nothing is made while another terminal lives
  TerminalOptions options;
  sim::EventWaiter changes;  // woken by the devices' observers; outlives them
  std::unique_ptr<sim::DeviceRoot> root;  // the hardware; removes the tree at the end
  std::unique_ptr<detail::ClockLink> clock;
  detail::Child server;
  detail::Child app;
  std::string server_log;  // paths of the programs' output, in the root
  std::string app_log;
  uint64_t mark = 0;  // frames on the panel at the last key or clock step

  // Throws std::runtime_error with `what`, the server's state and the end
  // of its output.
  [[noreturn]] void fail_server(const std::string &what);
  std::string output_dir() const;
  // "" while the server runs and the application (if started) too; else
  // which has ended and how, for a failure's message.
  std::string ended_programs();
};

// The last `lines` lines of the file at `path` (empty when unreadable).
std::string tail_of(const std::string &path, size_t lines);
std::string read_text(const std::string &path);

}  // namespace uisvr::testkit
