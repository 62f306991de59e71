#include "sim/simulator/simulator.h"
#include "sim/simulator/simulator_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/device_root.h"
#include "sim/simulator/child_process.h"
#include "sim/simulator/device_text.h"
#include "sim/simulator/event_hub.h"
#include "sim/simulator/key_state.h"
#include "sim/simulator/manual_clock.h"
#include "sim/simulator/panel_look.h"
#include "sim/simulator/provision.h"
#include "sim/simulator/record_session.h"
#include "sim/simulator/server_line.h"
#include "sim/simulator/text.h"
#include "sim/simulator/web_server.h"
#include "sim/socket_util.h"

namespace simulator {

using namespace std::chrono_literals;

namespace {

constexpr auto demo_grace = 2000ms;
constexpr int backlight_line = 7;

}  // namespace

int Simulator::run() {
  take_signals();
  if (!programs_exist() || !make_root()) return 1;
  // With --record on the real clock too: the simulator paces it.
  if (opt_.manual_clock || !opt_.record.empty()) {
    clock_ = std::make_unique<ManualClock>();
    clock_->set_observer([this](bool answering) { on_clock_answering(answering); });
    std::string error;
    if (!clock_->listen(&error)) {
      fprintf(stderr, "uisvr-sim: %s\n", error.c_str());
      return 1;
    }
    record_ = std::make_unique<RecordSession>(*root_, hub_, opt_.record, !opt_.record.empty());
  }
  wire_devices();
  if (!start_page()) return 1;
  printf("uisvr-sim: device root %s%s\n", root_->path().c_str(),
         opt_.dir.empty() ? " (temporary)" : "");
  if (opt_.headless) printf("export UISVR_ROOT=%s\n", shell_quoted(root_->path()).c_str());
  if (!(record_ ? record_->restart(nullptr, [this] { return boot(); }) : boot())) return 1;
  if (record_ && !opt_.manual_clock) record_->pace(*clock_, opt_.clock_speed);
  print_start();
  serve();
  shut_down();
  return 0;
}

// The address, once the server has been started.
void Simulator::print_start() {
  if (!opt_.headless) {
    printf("uisvr-sim: page http://127.0.0.1:%d/ (open it in a browser; Ctrl-C stops)\n",
           web_->port());
    return;
  }
  printf("uisvr-sim: automation http://127.0.0.1:%d/%s (docs/automation.md; Ctrl-C stops)\n",
         web_->port(), opt_.manual_clock ? ", manual clock" : "");
  printf("export UISVR_SIM_URL=http://127.0.0.1:%d\n", web_->port());
}

// Before any thread starts, so every thread inherits the mask: the signals
// are read only by the main loop (serve).
void Simulator::take_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGCHLD}) sigaddset(&signals, s);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal_fd_.reset(signalfd(-1, &signals, SFD_CLOEXEC));
  wake_fd_ = sim::make_wake_fd();
}

// The server binary, and the demo when one is asked for, can be run.
bool Simulator::programs_exist() {
  if (access(opt_.server.c_str(), X_OK) != 0) {
    fprintf(stderr, "uisvr-sim: no server binary at %s: %s (give --server PATH)\n",
            opt_.server.c_str(), strerror(errno));
    return false;
  }
  if (!opt_.demo.empty() && access(opt_.demo.c_str(), X_OK) != 0) {
    fprintf(stderr, "uisvr-sim: no demo program at %s: %s\n", opt_.demo.c_str(), strerror(errno));
    return false;
  }
  return true;
}

// The device root, provisioned, and its place in the page's state.
bool Simulator::make_root() {
  try {
    sim::DeviceRootOptions ro;
    ro.dir = opt_.dir;
    ro.pictures_from = opt_.pictures;
    root_ = std::make_unique<sim::DeviceRoot>(ro);
    provision(*root_, opt_.phone);
  } catch (const std::exception &e) {
    fprintf(stderr, "uisvr-sim: cannot make the device root: %s\n", e.what());
    return false;
  }
  hub_.update_state([&](TerminalState &s) {
    s.root = root_->path();
    s.clock_speed = opt_.clock_speed > 0 ? opt_.clock_speed : 1;
    s.manual_clock = opt_.manual_clock;
  });
  return true;
}

// The page, listening and served on its own thread.
bool Simulator::start_page() {
  WebServer::Handlers handlers;
  handlers.key = [this](uint8_t code) { return on_key(code); };
  handlers.restart = [this] {
    hub_.log("sim", "restart asked from the page");
    reboot_wanted_ = true;
    sim::wake(wake_fd_.get());
  };
  if (clock_) handlers.advance_clock = [this](int64_t ms, std::string *error) { return advance_clock(ms, error); };
  handlers.clock_speed = opt_.clock_speed > 0 ? opt_.clock_speed : 1;
  if (record_) handlers = record_->wrap(std::move(handlers));
  web_ = std::make_unique<WebServer>(hub_, std::move(handlers));
  std::string error;
  if (!web_->bind(opt_.port, &error)) {
    fprintf(stderr, "uisvr-sim: %s\n", error.c_str());
    return false;
  }
  web_->start();
  return true;
}

// The manual clock moved; a server that has ended is not waited for.
int64_t Simulator::advance_clock(int64_t ms, std::string *error) {
  if (hub_.state().server == "stopped") {
    *error = "no server runs: it has stopped (restart the terminal)";
    return -1;
  }
  const int64_t now = clock_->advance(ms, 30000ms, error);
  // Reading the clock (0 ms, as the key routes do to wait for the server)
  // is not worth a line.
  if (now < 0) {
    hub_.error("sim", "clock not advanced: " + *error);
  } else if (ms > 0) {
    hub_.log("sim", "clock advanced " + std::to_string(ms) + " ms to " + std::to_string(now));
    hub_.update_state([ms](TerminalState &s) { note_clock_advanced(s, ms); });
  }
  return now;
}

// A running server that stops answering its clock is "not answering" until
// it answers again.
void Simulator::on_clock_answering(bool answering) {
  if (answering) hub_.log("sim", "the server answers its clock again");
  else hub_.error("sim", "the server is not answering its clock");
  hub_.update_state([answering](TerminalState &s) {
    if (!answering && s.server == "running") s.server = "not answering";
    else if (answering && s.server == "not answering") s.server = "running";
  });
}

// The main loop: signals, and the requests of the other threads, until a
// signal says stop.
void Simulator::serve() {
  for (bool stopping = false; !stopping;) {
    pollfd fds[2] = {{signal_fd_.get(), POLLIN, 0}, {wake_fd_.get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      perror("uisvr-sim: poll");
      break;
    }
    if (fds[0].revents & POLLIN) stopping = on_signal();
    if (fds[1].revents & POLLIN) on_wake();
  }
}

// One signal from the signal descriptor: children are reaped; true when it
// asks the simulator to stop.
bool Simulator::on_signal() {
  signalfd_siginfo info{};
  if (read(signal_fd_.get(), &info, sizeof(info)) != static_cast<ssize_t>(sizeof(info))) return false;
  if (info.ssi_signo == SIGCHLD) {
    reap_children();
    return false;
  }
  printf("uisvr-sim: stopping on %s\n", strsignal(static_cast<int>(info.ssi_signo)));
  return true;
}

// What another thread asked for: a reboot, or the demo once the server is up.
void Simulator::on_wake() {
  uint64_t count = 0;
  if (read(wake_fd_.get(), &count, sizeof(count)) < 0 && errno != EINTR) perror("uisvr-sim: read");
  if (reboot_wanted_.exchange(false)) reboot();
  if (server_ready_ && !ready_told_) {
    ready_told_ = true;
    printf("uisvr-sim: the server is running\n");
  }
  if (server_ready_ && !demo_started_ && !opt_.demo.empty()) {
    demo_started_ = true;
    if (demo_.start(opt_.demo, {}, {}))
      hub_.log("sim", "demo started: " + opt_.demo + ", pid " + std::to_string(demo_.pid()));
  }
}

// Children first: the demo would only try to reconnect to a stopping server.
void Simulator::shut_down() {
  if (clock_) clock_->close();  // no request waits for the server any more
  if (record_) record_->finish();
  if (demo_.running()) demo_.stop(demo_grace);
  halt();
  record_.reset();
  web_->stop();
  root_.reset();
  printf("uisvr-sim: stopped\n");
}

void Simulator::wire_devices() {
  sim::VirtualPanel &panel = root_->panel();
  panel.keep_records(false);
  panel.set_observer([this, &panel](const sim::Request &req, const vdev_reply &reply) {
    const bool frame = req.op == VDEV_OP_WRITE && req.payload.size() == sim::panel_frame_bytes &&
                       reply.result == static_cast<int32_t>(sim::panel_frame_bytes);
    const uint64_t frames = panel.frame_count();
    hub_.log("glcd", describe_panel(req, reply, frames), reply.result < 0 ? LineKind::error : LineKind::info);
    if (record_) record_->device(rec::Device::panel, req, reply);
    if (frame) hub_.set_frame(req.payload, frames);
    bool changed;
    PanelLook look;
    {
      std::lock_guard lock(look_mu_);
      changed = look_.apply(req, reply);
      look = look_;
    }
    if (changed || frame)
      hub_.update_state([&](TerminalState &s) {
        s.panel = panel_mode_name(look.mode());
        s.levels_known = look.levels_known();
        s.levels = look.levels();
        s.frames = frames;
      });
  });

  sim::VirtualGpio &gpio = root_->gpio();
  gpio.keep_records(false);
  gpio.set_observer([this](const sim::Request &req, const vdev_reply &reply) {
    if (record_) record_->device(rec::Device::gpio, req, reply);
    if (req.op == VDEV_OP_IOCTL_PTR && req.request == sim::gpio_set_line_request &&
        req.payload.size() >= 5) {
      const int line = req.word(0);
      const int value = req.payload[4];
      const bool failed = reply.result < 0;
      hub_.log("gpio", "line " + std::to_string(line) + " = " + std::to_string(value) +
                           (failed ? std::string(" failed: ") + strerror(reply.err) : ""),
               failed ? LineKind::error : LineKind::info);
      if (line != backlight_line || reply.result < 0) return;
      bool first = false;
      hub_.update_state([&](TerminalState &s) {
        s.backlight = value;
        // Switching the backlight on is the last step of the server's start.
        if (s.server == "starting" && value == 1) {
          s.started_up = true;
          first = promote_running(s);
        }
      });
      if (first) on_running();
    } else {
      hub_.log("gpio", "ioctl " + std::to_string(req.request) + " [" + words(req, 2) + "]");
    }
  });

  root_->svcctl().set_observer([this](const std::string &bytes) {
    hub_.log("svcctl", "received \"" + printable(bytes) + "\"");
    for (const std::string &line : fifo_lines(bytes)) hub_.add_svcctl_line(line);
    fifo_bytes_ += bytes;  // only ever touched on the controller's thread
    size_t at = fifo_bytes_.find("start reboot");
    if (at != std::string::npos) {
      fifo_bytes_.erase(0, at + strlen("start reboot"));
      reboot_wanted_ = true;
      sim::wake(wake_fd_.get());
    } else if (fifo_bytes_.size() > 4096) {
      fifo_bytes_.erase(0, fifo_bytes_.size() - 64);
    }
  });
}

// A server that has started up and whose pid is known is "running"; true
// when this made it so.
bool Simulator::promote_running(TerminalState &s) {
  if (s.server != "starting" || !s.started_up || s.pid == 0) return false;
  s.server = "running";
  return true;
}

// The first time, the main loop starts the demo and says so.
void Simulator::on_running() {
  if (!server_ready_.exchange(true)) sim::wake(wake_fd_.get());
}

// A key from the page or a route; logged before it is sent, so that the
// line comes before those of the requests it causes. The keys held go to
// the state, for the page.
bool Simulator::on_key(uint8_t code) {
  char text[48];
  snprintf(text, sizeof(text), "%s 0x%02x", code & sim::key_release_bit ? "release" : "press", code);
  hub_.log("kbd", text);
  const bool sent = root_->keypad().send(code);
  if (!sent) hub_.error("kbd", "not delivered: no server reads the keypad");
  hub_.update_state([&](TerminalState &s) { note_key(s, code, sent, std::chrono::steady_clock::now()); });
  return sent;
}

// The server's standard output and error, merged: each line to the page's
// log and, unless quiet, to the simulator's standard error as it stands.
void Simulator::read_server_output(int fd) {
  std::string pending;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!opt_.quiet) fwrite(buf, 1, static_cast<size_t>(n), stderr);
    pending.append(buf, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      server_line(pending.substr(0, end));
  }
  if (!pending.empty()) server_line(pending);
  close(fd);
}

// One line of the server's output: to the log, and the volume icon's level
// to the state.
void Simulator::server_line(const std::string &line) {
  int level = -1;
  if (volume_state(line, &level)) hub_.update_state([&](TerminalState &s) { s.volume_box = level; });
  ServerLine what = classify_server_line(line);
  hub_.log("uisvr", line, what.kind, std::move(what.level));
}

int run(const Options &options) { return Simulator(options).run(); }

}  // namespace simulator
