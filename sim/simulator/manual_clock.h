// The server's clock moved by the simulator (--manual-clock): a Unix stream
// socket in a temporary folder of its own, named to the server as
// UISVR_CLOCK_SOCKET. Each server started connects once, and never again:
// the latest connection is the running server's, and it is kept until that
// server closes it. A request is 8 bytes, the milliseconds to advance
// (little-endian), and the server answers the timer clock's milliseconds
// since its start once every timer that came due has run.
//
// A thread of its own takes the connections and reads the answers, so that
// no lock is held while the server is waited for. A server that does not
// answer in time (stopped, in a debugger) keeps its connection: its answers
// are taken when it runs again, and meanwhile every request fails at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <thread>

#include "sim/socket_util.h"

namespace simulator {

// Requests waiting for the server's answer at once; beyond, they fail at
// once, so that a server that stops answering holds only so many workers.
constexpr int max_clock_waits = 16;

class ManualClock {
 public:
  // Told, on the clock's thread or a request's, when the server stops or
  // starts answering again.
  using AnsweringObserver = std::function<void(bool answering)>;

  ManualClock() = default;
  ~ManualClock();  // close(); removes the socket and its folder
  ManualClock(const ManualClock &) = delete;
  ManualClock &operator=(const ManualClock &) = delete;

  void set_observer(AnsweringObserver observer) { observer_ = std::move(observer); }
  // Makes and listens on the socket and starts its thread; false with *error.
  bool listen(std::string *error);
  const std::string &path() const { return path_; }

  // Moves the running server's clock on by `ms` (0 to one day); the timer
  // clock's milliseconds after it, or -1 with *error when no server is
  // connected within `wait`, it went away, it did not answer within `wait`
  // or is not answering now. A request that was sent and not answered in
  // time is still run by the server when it runs again.
  int64_t advance(int64_t ms, std::chrono::milliseconds wait, std::string *error);

  // Ends every wait at once; advance() fails from now on.
  void close();

 private:
  struct Sent {
    uint64_t ticket;
    std::chrono::steady_clock::time_point at;
  };
  enum class Wait { answered, timed_out, ended };

  void serve();
  void take_connection();
  void read_answers();
  void end_link();
  bool send_request(int64_t ms, uint64_t *ticket, std::string *error);
  Wait wait_answer(std::unique_lock<std::mutex> &lock, uint64_t ticket, uint64_t link,
                   std::chrono::steady_clock::time_point deadline);
  bool refused(std::string *error);
  void tell_observer();

  std::string dir_, path_;
  sim::UniqueFd listen_fd_;
  sim::UniqueFd wake_fd_;
  std::thread thread_;
  AnsweringObserver observer_;

  std::mutex mu_;
  std::condition_variable changed_;
  sim::UniqueFd conn_;          // replaced and closed only on the clock's thread
  uint64_t link_ = 0;           // counts the connections taken
  uint64_t next_ticket_ = 1;
  std::deque<Sent> unanswered_;        // requests on conn_, oldest first
  std::map<uint64_t, int64_t> answers_;  // of requests still waited for
  std::set<uint64_t> waited_;            // tickets someone waits for
  int waiting_ = 0;                     // requests waiting now
  bool answering_ = true;
  bool closing_ = false;
  std::mutex tell_mu_;
  int told_ = 1;  // the last answering state told to the observer
  unsigned char partial_[8] = {};
  size_t partial_len_ = 0;
};

}  // namespace simulator
