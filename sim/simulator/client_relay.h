// The clients' way to the server while recording: the simulator takes over
// the server's socket name. Once the server listens at tmp/uisvr.0, that
// socket gets a second name (tmp/uisvr.0.server, a hard link: a bound Unix
// socket is found by its file) and the relay's own listening socket is
// renamed onto tmp/uisvr.0 in one step, so a client never finds the name
// missing. Each client's connection is carried to a connection of its own
// to the server; the bytes each way are inputs and outputs of the recording.
//
// A client's connect, bytes and close are each one input (rec::Recorder::input);
// what the server sends is read within the turn (drain()), so that it is
// recorded in the step that caused it, and written on to the client by the
// relay's thread. Before a server starts again, release_name() moves the
// relay's socket away so that the new server can bind the name (it refuses
// a live socket there), and take_over() moves it back once it has.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "recording/recorder.h"
#include "sim/socket_util.h"

namespace simulator {

class ClientRelay {
 public:
  // `path`: the server's socket, ROOT/tmp/uisvr.0.
  ClientRelay(rec::Recorder &recorder, std::string path);
  ~ClientRelay();  // stop()
  ClientRelay(const ClientRelay &) = delete;
  ClientRelay &operator=(const ClientRelay &) = delete;

  // Listens at a name of its own and serves on a thread; false with *error.
  bool start(std::string *error);
  // Within a turn: gives the name to a server about to start.
  void release_name();
  // Waits (at most `wait`) until the server listens at the name, then
  // takes the name over; false with *error.
  bool take_over(int watch_fd, std::chrono::milliseconds wait, std::string *error);
  // Within a turn: what the server sent since, recorded and passed on.
  void drain();
  void stop();

 private:
  struct Pair {
    uint32_t id = 0;
    sim::UniqueFd client, server;
    std::string to_client;    // received from the server, not yet written
    bool client_done = false;  // the client closed: nothing more from it
  };

  void serve();
  void accept_client();
  void client_readable(Pair &p);
  void flush(Pair &p);
  void send_to_server(Pair &p, const char *data, size_t n);
  bool drain_pair(Pair &p);

  rec::Recorder &recorder_;
  const std::string path_, server_path_, own_path_;
  sim::UniqueFd listen_fd_;
  sim::UniqueFd wake_fd_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mu_;  // guards pairs_ (the relay's thread and drain())
  std::list<Pair> pairs_;
  uint32_t next_id_ = 1;
  bool named_ = false;  // our socket is at path_ (else at own_path_)
};

// An inotify descriptor watching the folder of `path` for new names; -1
// when none can be made (take_over() then looks once).
int watch_folder_of(const std::string &path);

}  // namespace simulator
