#include "sim/simulator/record_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>

namespace simulator {

namespace {

using namespace std::chrono_literals;

constexpr auto clock_wait = 30000ms;   // for the server to connect and answer
constexpr auto listen_wait = 10000ms;  // for a starting server to listen
constexpr auto start_wait = 60000ms;   // for /record/start's restart
constexpr int fifo_poll_ms = 2;
constexpr int fifo_polls = 1000;       // 2 s for the controller to read its FIFO

}  // namespace

RecordSession::RecordSession(sim::DeviceRoot &root, EventHub &hub, std::string file, bool start_now)
    : root_(root), hub_(hub), file_(std::move(file)), start_wanted_(start_now) {
  rec::Recorder::Hooks hooks;
  hooks.advance = [this](int64_t ms, std::string *error) { return advance_ ? advance_(ms, error) : -1; };
  hooks.drain = [this] {
    if (relay_) relay_->drain();
  };
  hooks.fifo = [this] { return fifo_taken(); };
  recorder_ = std::make_unique<rec::Recorder>(std::move(hooks));
  fifo_probe_.reset(open(root_.file("/tmp/svcctl").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

RecordSession::~RecordSession() {
  pacer_.reset();
  relay_.reset();
}

// What the FIFO's reader has received, once the FIFO holds nothing it has
// not read (bounded: a reader that stopped is not waited for).
std::string RecordSession::fifo_taken() {
  for (int i = 0; fifo_probe_ && i < fifo_polls; ++i) {
    int waiting = 0;
    if (ioctl(fifo_probe_.get(), FIONREAD, &waiting) < 0 || waiting == 0) break;
    poll(nullptr, 0, fifo_poll_ms);
  }
  return root_.svcctl().received();
}

WebServer::Handlers RecordSession::wrap(WebServer::Handlers h) {
  advance_ = h.advance_clock;
  restart_ = h.restart;
  // Without a recording the handlers stay as they were: nothing waits for
  // the turn (requests that wait for a stopped server wait side by side).
  h.key = [this, key = h.key](uint8_t code) {
    if (!recorder_->recording()) return key(code);
    bool sent = false;
    rec::Event e;
    e.kind = rec::Kind::key;
    e.code = code;
    recorder_->turn([&] { recorder_->input(e, [&] { sent = key(code); }); });
    return sent;
  };
  // A round trip (0 ms) moves nothing: it is not an input.
  h.advance_clock = [this, advance = h.advance_clock](int64_t ms, std::string *error) {
    return recorded_advance(ms, advance, error);
  };
  h.record_start = [this](std::string *message) { return start(message); };
  h.record_stop = [this](std::string *bytes, std::string *error) { return stop(bytes, error); };
  return h;
}

int64_t RecordSession::recorded_advance(int64_t ms, const Advance &advance, std::string *error) {
  if (ms == 0 || !recorder_->recording()) return advance(ms, error);
  int64_t now = -1;
  rec::Event e;
  e.kind = rec::Kind::clock;
  e.ms = ms;
  recorder_->turn([&] {
    recorder_->input(e, [&] {
      now = advance(ms, error);
      recorder_->clock_now(now);
    });
  });
  return now;
}

void RecordSession::pace(ManualClock &clock, int speed) {
  // Straight to the clock: a step every 20 ms is not worth a log line, and
  // a server that does not answer is not waited for long.
  pacer_ = std::make_unique<ClockPacer>(
      [this, &clock](int64_t ms, std::string *error) {
        return recorded_advance(ms, [&clock](int64_t m, std::string *e) { return clock.advance(m, 1000ms, e); },
                                error);
      },
      speed);
}

// Within the turn: the start of the server as the step's input.
void RecordSession::boot_step(const std::function<bool()> &boot, bool *booted) {
  const sim::UniqueFd watch(watch_folder_of(root_.file("/tmp/uisvr.0")));
  if (relay_) relay_->release_name();
  *booted = boot();
  recorder_->clock_restarted();
  std::string error;
  if (*booted && relay_ && !relay_->take_over(watch.get(), listen_wait, &error))
    hub_.log("sim", "recording: " + error + "; its clients are not recorded");
}

bool RecordSession::restart(const std::function<void()> &halt, const std::function<bool()> &boot) {
  bool booted = false, begun = false;
  recorder_->turn([&] {
    bool wanted;
    {
      std::lock_guard lock(mu_);
      wanted = start_wanted_;
      start_wanted_ = false;
    }
    if (!wanted && !recorder_->recording()) {
      // No recording: the relay, if one is left, gives the name back.
      if (halt) halt();
      if (relay_) relay_->release_name();
      relay_.reset();
      booted = boot();
      return;
    }
    rec::Event e;
    e.kind = rec::Kind::boot;
    if (wanted) {
      if (halt) halt();
      relay_.reset();
      recorder_->begin(root_.path(),
                       {{"made-by", "uisvr-sim"}, {"recorded-at", rec::Recorder::utc_now()}, {"server-env", ""}});
      relay_ = std::make_unique<ClientRelay>(*recorder_, root_.file("/tmp/uisvr.0"));
      std::string error;
      if (!relay_->start(&error)) {
        hub_.log("sim", "recording: " + error);
        relay_.reset();
      }
      begun = true;
      recorder_->input(e, [&] { boot_step(boot, &booted); });
      return;
    }
    recorder_->input(e, [&] {
      if (halt) halt();
      boot_step(boot, &booted);
    });
  });
  if (begun) {
    hub_.log("sim", "recording from the server's start");
    std::lock_guard lock(mu_);
    ++starts_;
    changed_.notify_all();
  }
  return booted;
}

int RecordSession::start(std::string *message) {
  uint64_t before;
  {
    std::lock_guard lock(mu_);
    if (start_wanted_ || recorder_->recording()) {
      *message = "a recording runs already: POST /record/stop ends it";
      return 409;
    }
    start_wanted_ = true;
    before = starts_;
  }
  hub_.log("sim", "recording asked for: the terminal restarts");
  restart_();
  std::unique_lock lock(mu_);
  if (!changed_.wait_for(lock, start_wait, [&] { return starts_ > before; })) {
    *message = "the terminal did not restart within " + std::to_string(start_wait.count()) + " ms";
    return 503;
  }
  *message = "recording from the server's start";
  return 200;
}

bool RecordSession::stop(std::string *bytes, std::string *error) {
  size_t steps = 0;
  const bool was = recorder_->turn([&] {
    if (!recorder_->recording()) return false;
    steps = recorder_->steps();
    *bytes = recorder_->end();
    return true;
  });
  if (!was) {
    *error = "no recording runs: POST /record/start begins one";
    return false;
  }
  hub_.log("sim", "recording stopped: " + std::to_string(steps) + " steps, " + std::to_string(bytes->size()) +
                      " bytes" + (file_.empty() ? "" : ", written to " + file_));
  if (!file_.empty()) {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    if (!out) hub_.log("sim", "recording: cannot write " + file_);
  }
  return true;
}

void RecordSession::finish() {
  pacer_.reset();
  std::string bytes, error;
  if (recorder_->recording() && stop(&bytes, &error) && !file_.empty())
    printf("uisvr-sim: recording written to %s (%zu bytes)\n", file_.c_str(), bytes.size());
}

void RecordSession::device(rec::Device device, const sim::Request &req, const vdev_reply &reply) {
  recorder_->device(device, req, reply);
}

}  // namespace simulator
