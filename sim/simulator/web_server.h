// The simulator's web page over HTTP (cpp-httplib), on 127.0.0.1 only:
//
//   GET  /, /app.js, /style.css   the page (built in, sim/web/)
//   GET  /events                  server-sent events: "hello" first, then
//                                 "log" (a JSON array of lines), "state"
//                                 (JSON) and "frame" (the 61440 panel bytes
//                                 in base64) as they change
//   GET  /frame                   the current frame, raw bytes
//   GET  /state                   the state, JSON
//   POST /key?code=N              one scan-code byte to the keypad (N
//                                 decimal, 0 to 255; a release has bit 7 set)
//   POST /restart                 restarts the terminal, like a reboot
//   and the automation routes (automation.h, docs/automation.md)
//
// Requests whose Host is not this address are refused, so that no other
// web site can press keys through a visitor's browser; so are requests that
// change something (POST) from another site's page (its Origin) or sent as
// a form, and request bodies of more than a few bytes (a PNG to wait for
// excepted). The front door (front_door.h) reads each request in full
// before a worker takes it; event streams, waiting requests and requests
// waiting for the manual clock are each limited in number, beyond it
// refused, so that no kind of request takes the workers that answer the
// others.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "sim/simulator/event_hub.h"
#include "sim/simulator/front_door.h"

namespace httplib {
class Server;
}

namespace simulator {

class WebServer {
 public:
  struct Handlers {
    std::function<bool(uint8_t)> key;  // false: no keypad connection
    std::function<void()> restart;
    // Moves the manual clock on: the timer clock's milliseconds after, or -1
    // with *error. Empty when the server runs on the real clock.
    std::function<int64_t(int64_t, std::string *)> advance_clock;
    int clock_speed = 1;  // of the server's real clock
    // POST /record/start: the HTTP status, with the answer's text; and
    // /record/stop: the recording's bytes, or false with *error. Empty
    // when the simulator cannot record (record_session.h).
    std::function<int(std::string *message)> record_start;
    std::function<bool(std::string *bytes, std::string *error)> record_stop;
  };

  WebServer(EventHub &hub, Handlers handlers);
  ~WebServer();  // stop()
  WebServer(const WebServer &) = delete;
  WebServer &operator=(const WebServer &) = delete;

  // Binds 127.0.0.1:port (0: any free port); false with *error on failure.
  bool bind(int port, std::string *error);
  int port() const { return port_; }
  void start();  // serves on a thread of its own
  // Ends the event streams and the server; closes the hub.
  void stop();

 private:
  void routes();

  EventHub &hub_;
  Handlers handlers_;
  std::unique_ptr<httplib::Server> server_;
  FrontDoor front_;
  std::string inner_dir_, inner_;  // the page server's Unix socket
  int port_ = 0;
  std::atomic<int> streams_{0};  // event streams open now
  std::atomic<int> waiting_{0};  // automation requests waiting now
  std::thread thread_;
};

}  // namespace simulator
