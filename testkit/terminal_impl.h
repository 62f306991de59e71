// What a Terminal holds (uisvr/testkit.h), shared by the kit's sources.
#pragma once

#include <memory>
#include <string>

#include <uisvr/testkit.h>

#include "sim/device_root.h"
#include "sim/event_waiter.h"
#include "testkit/child.h"
#include "testkit/clock_link.h"
#include "testkit/output_log.h"

namespace uisvr::testkit {

// Holds the process's one terminal: a second while one lives throws
// std::logic_error.
struct OneAtATime {
  OneAtATime();
  ~OneAtATime();
  OneAtATime(const OneAtATime &) = delete;
  OneAtATime &operator=(const OneAtATime &) = delete;
};

// A fresh folder under $TMPDIR (/tmp when unset or empty) for the device
// root; removed with all it holds at the end. Throws std::runtime_error.
struct RootFolder {
  RootFolder();
  ~RootFolder();
  RootFolder(const RootFolder &) = delete;
  RootFolder &operator=(const RootFolder &) = delete;
  std::string path;
};

// Members end in the reverse order: the programs first, then their logs,
// the hardware, and the folder last.
struct Terminal::Impl {
  OneAtATime only;  // first: nothing is made while another terminal lives
  TerminalOptions options;
  sim::EventWaiter changes;  // woken by the devices' observers; outlives them
  RootFolder folder;
  std::unique_ptr<sim::DeviceRoot> root;  // the hardware, in `folder`
  std::unique_ptr<detail::OutputLog> server_out;  // ROOT/tmp/uisvr.log
  std::unique_ptr<detail::OutputLog> app_out;     // ROOT/tmp/app.log, from the first start_app()
  std::unique_ptr<detail::ClockLink> clock;
  detail::Child server;
  detail::Child app;
  uint64_t mark = 0;  // frames on the panel at the last key or clock step

  // Throws std::runtime_error with `what`, the server's state and the end
  // of its output.
  [[noreturn]] void fail_server(const std::string &what);
  std::string output_dir() const;
  // "" while the server runs and the application (if started) too; else
  // which has ended and how, for a failure's message.
  std::string ended_programs();
};

}  // namespace uisvr::testkit
