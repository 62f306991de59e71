// The simulator's run (simulator.h): the one record of its state, shared
// by the files that do its parts (simulator.cpp: the main loop, the page and
// the devices; simulator_boot.cpp: the server's start, end and reboot).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/device_root.h"
#include "sim/simulator/child_process.h"
#include "sim/simulator/event_hub.h"
#include "sim/simulator/manual_clock.h"
#include "sim/simulator/panel_look.h"
#include "sim/simulator/record_session.h"
#include "sim/simulator/simulator.h"
#include "sim/simulator/web_server.h"
#include "sim/socket_util.h"

namespace simulator {

class Simulator {
 public:
  explicit Simulator(const Options &options) : opt_(options) {}
  // The page and the devices stop before the members their threads use.
  ~Simulator() {
    if (web_) web_->stop();
    root_.reset();
  }
  int run();

 private:
  void take_signals();
  void print_start();
  bool programs_exist();
  bool make_root();
  bool start_page();
  void serve();
  bool on_signal();
  void on_wake();
  void shut_down();
  void wire_devices();
  bool boot();
  void halt();
  void reboot();
  void reap_children();
  bool on_key(uint8_t code);
  static bool promote_running(TerminalState &s);
  void on_clock_answering(bool answering);
  int64_t advance_clock(int64_t ms, std::string *error);
  void on_running();
  void read_server_output(int fd);
  void server_line(const std::string &line);

  const Options &opt_;
  EventHub hub_;
  std::unique_ptr<sim::DeviceRoot> root_;
  std::unique_ptr<WebServer> web_;
  std::unique_ptr<ManualClock> clock_;  // with --manual-clock
  std::unique_ptr<RecordSession> record_;  // with the manual clock
  sim::UniqueFd signal_fd_;
  sim::UniqueFd wake_fd_;              // the main loop's: a request below is set
  std::atomic<bool> reboot_wanted_{false};
  std::atomic<bool> server_ready_{false};  // the server finished start-up

  std::mutex look_mu_;
  PanelLook look_;
  std::string fifo_bytes_;  // received on the FIFO, not yet a command

  ChildProcess server_;
  std::thread server_output_;
  ChildProcess demo_;
  bool demo_started_ = false;
  bool ready_told_ = false;  // "the server is running" printed
};

}  // namespace simulator
