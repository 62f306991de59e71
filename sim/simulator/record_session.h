// Recording from the simulator (--record FILE, POST /record/start and
// /record/stop; docs/automation.md): the recorder, the relay that carries
// the clients' bytes, and the ways in that the simulator hands over to it:
// the page's key and clock handlers, the server's (re)start and the devices'
// requests.
//
// A recording always starts with a start of the server, since what a replay
// can give a server is its start state and its inputs, not a running
// server's memory: /record/start restarts the terminal as a reboot does
// (the applications connect again) and records from its start. It needs the
// server's clock to move by steps the recording holds: the manual clock's,
// or, with --record on the real clock, the simulator's own steps in real
// time (pace(), clock_pacer.h).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sim/device_root.h"
#include "sim/simulator/client_relay.h"
#include "sim/simulator/clock_pacer.h"
#include "sim/simulator/event_hub.h"
#include "sim/simulator/manual_clock.h"
#include "recording/recorder.h"
#include "sim/simulator/web_server.h"

namespace simulator {

class RecordSession {
 public:
  // `file`: where a stopped recording is written as well ("": nowhere);
  // `start_now`: record from the first start of the server (--record).
  RecordSession(sim::DeviceRoot &root, EventHub &hub, std::string file, bool start_now);
  ~RecordSession();

  // The handlers with the key and the clock taken through the recorder, and
  // the record routes' handlers added. `h.advance_clock` must be set.
  WebServer::Handlers wrap(WebServer::Handlers h);

  // Halts the server (unless `halt` is empty) and starts it again, as one
  // step of a recording, or as the start of one that was asked for.
  bool restart(const std::function<void()> &halt, const std::function<bool()> &boot);

  // A request the panel or the GPIO received, with its reply.
  void device(rec::Device device, const sim::Request &req, const vdev_reply &reply);

  // Moves the server's clock on in real time from now on, each move
  // recorded while a recording runs.
  void pace(ManualClock &clock, int speed);

  // At the simulator's end: a recording still running is written to the
  // file, and the clock is no longer paced.
  void finish();

 private:
  int start(std::string *error);
  bool stop(std::string *bytes, std::string *error);
  std::string fifo_taken();
  void boot_step(const std::function<bool()> &boot, bool *booted);
  using Advance = std::function<int64_t(int64_t, std::string *)>;
  int64_t recorded_advance(int64_t ms, const Advance &advance, std::string *error);

  sim::DeviceRoot &root_;
  EventHub &hub_;
  const std::string file_;
  std::function<int64_t(int64_t, std::string *)> advance_;  // the clock, unrecorded
  std::function<void()> restart_;                          // asks the simulator for a restart
  std::unique_ptr<rec::Recorder> recorder_;
  std::unique_ptr<ClientRelay> relay_;
  std::unique_ptr<ClockPacer> pacer_;  // after pace()
  sim::UniqueFd fifo_probe_;  // a read end of the FIFO of our own: never read, only measured

  std::mutex mu_;
  std::condition_variable changed_;
  bool start_wanted_ = false;
  uint64_t starts_ = 0;  // recordings started so far
};

}  // namespace simulator
