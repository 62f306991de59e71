// What a Terminal holds (uisvr/testkit.h), shared by the kit's sources.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <uisvr/testkit.h>

#include "recording/recorder.h"
#include "sim/device_root.h"
#include "sim/event_waiter.h"
#include "sim/simulator/client_relay.h"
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

// The server named by `option`, else by $UISVR_TESTKIT_SERVER, else
// `installed`.
std::string chosen_server(const std::string &option, const std::string &installed);
// The folder a failure's files go into: `option`, else $UISVR_TEST_OUTPUT,
// else the current directory.
std::string output_folder(const std::string &option);

// Members end in the reverse order: the programs first, then their logs,
// the hardware, and the folder last.
struct Terminal::Impl {
  OneAtATime only;  // first: nothing is made while another terminal lives
  TerminalOptions options;
  sim::EventWaiter changes;  // woken by the devices' observers; outlives them
  // Takes every input in a turn of its own and, while a recording runs,
  // keeps the session; the devices report to it, so it outlives them.
  std::unique_ptr<rec::Recorder> recorder;
  std::string recording_path;  // where the running recording goes
  bool recording_on_failure = false;  // UISVR_TESTKIT_RECORD=1's: kept only when the test fails
  RootFolder folder;
  std::unique_ptr<sim::DeviceRoot> root;  // the hardware, in `folder`
  std::unique_ptr<detail::OutputLog> server_out;  // ROOT/tmp/uisvr.log
  std::unique_ptr<detail::OutputLog> app_out;     // ROOT/tmp/app.log, from the first start_app()
  std::unique_ptr<detail::ClockLink> clock;
  // The clients' way to the server from the first recording on
  // (sim/simulator/client_relay.h); ends after the programs.
  std::unique_ptr<simulator::ClientRelay> relay;
  sim::UniqueFd fifo_probe;  // a read end of the FIFO, never read: what is left unread
  detail::Child server;
  detail::Child app;
  uint64_t mark = 0;  // frames on the panel at the last key or clock step

  // Throws std::runtime_error with `what`, the server's state and the end
  // of its output.
  [[noreturn]] void fail_server(const std::string &what);
  std::string output_dir() const;
  // Starts the server and waits for its clock; then, apart, until it has
  // finished its start-up. fail_server() when it does not.
  void launch_server();
  void await_start_up();
  // The input `e`, delivered by `deliver` in a turn of its own; recorded
  // and settled while a recording runs.
  void input(rec::Event e, const std::function<void()> &deliver);
  // One request of the server's clock, in a turn of its own; fail_server()
  // with `what` when it does not answer.
  int64_t clock_request(int64_t ms, const char *what);
  // Within a turn: what the FIFO's reader has received, once it has read
  // all the server wrote (bounded).
  std::string fifo_taken();
  // After a failed comparison: the recording so far into BASE.uirec; its
  // path, or "" when none runs or it cannot be written.
  std::string keep_recording(const std::string &base);
  // Makes `recorder`, its hooks on the clock, the relay and the FIFO.
  void make_recorder();
  // Within a turn: starts the server again behind the client relay.
  void boot_relayed();
  // At the terminal's end: a running recording written, or dropped when
  // it was only for a failure and the test has not failed.
  void finish_recording(Terminal &term);
  // "" while the server runs and the application (if started) too; else
  // which has ended and how, for a failure's message.
  std::string ended_programs();
};

}  // namespace uisvr::testkit
