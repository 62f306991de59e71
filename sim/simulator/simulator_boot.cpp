// The server's start, its end and the terminal's reboot (simulator_run.h).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/simulator/device_text.h"
#include "sim/simulator/key_state.h"
#include "sim/simulator/simulator_run.h"
#include "sim/simulator/text.h"

namespace simulator {

namespace {

using namespace std::chrono_literals;

constexpr auto server_grace = 3000ms;  // SIGTERM to SIGKILL

}  // namespace

bool Simulator::boot() {
  int out[2];
  if (pipe2(out, O_CLOEXEC) < 0) {
    perror("uisvr-sim: pipe");
    return false;
  }
  std::vector<std::string> env;
  if (opt_.clock_speed > 0) env.push_back("UISVR_CLOCK_SPEED=" + std::to_string(opt_.clock_speed));
  if (clock_) env.push_back("UISVR_CLOCK_SOCKET=" + clock_->path());
  // "starting" before the server runs: it may switch the backlight on (and
  // so be "running") before start() has returned here.
  hub_.update_state([](TerminalState &s) {
    s.server = "starting";
    s.started_up = false;
    s.volume_box = -1;  // a new server shows no volume icon
    forget_keys(s);     // nor holds a key it never read
    ++s.boots;
  });
  const bool started = server_.start(opt_.server, {}, env, out[1]);
  close(out[1]);
  if (!started) {
    perror("uisvr-sim: fork");
    close(out[0]);
    hub_.update_state([](TerminalState &s) { s.server = "stopped"; });
    return false;
  }
  server_output_ = std::thread([this, fd = out[0]] { read_server_output(fd); });
  const pid_t pid = server_.pid();
  bool running = false;
  hub_.update_state([&](TerminalState &s) {
    s.pid = pid;
    running = promote_running(s);
  });
  if (running) on_running();
  hub_.log("sim", "server started: " + opt_.server + ", pid " + std::to_string(pid));
  printf("uisvr-sim: server started, pid %d\n", pid);
  return true;
}

void Simulator::halt() {
  if (server_.running()) {
    const pid_t pid = server_.pid();
    int status = server_.stop(server_grace);
    hub_.log("sim", "server pid " + std::to_string(pid) + " " + describe_wait_status(status));
  }
  if (server_output_.joinable()) server_output_.join();
  hub_.update_state([](TerminalState &s) { s.pid = 0; });
}

// As the terminal reboots: the server ends, the panel goes dark, the server
// starts again on the same root (the flash keeps what it holds).
void Simulator::reboot() {
  hub_.log("sim", "reboot");
  printf("uisvr-sim: reboot\n");
  hub_.update_state([](TerminalState &s) { s.server = "rebooting"; });
  auto halt_all = [this] {
    halt();
    std::lock_guard lock(look_mu_);
    look_ = PanelLook{};
    hub_.update_state([](TerminalState &s) {
      s.panel = panel_mode_name(PanelMode::off);
      s.levels_known = false;
    });
  };
  if (record_) return (void)record_->restart(halt_all, [this] { return boot(); });
  halt_all();
  boot();
}

void Simulator::reap_children() {
  int status = 0;
  if (server_.running()) {
    const pid_t pid = server_.pid();
    if (server_.reap(&status)) {
      const std::string how = describe_wait_status(status);
      hub_.error("sim", "server pid " + std::to_string(pid) + " " + how);  // it ended on its own
      printf("uisvr-sim: the server %s; restart it from the page\n", how.c_str());
      if (server_output_.joinable()) server_output_.join();
      hub_.update_state([](TerminalState &s) {
        s.server = "stopped";
        s.pid = 0;
      });
    }
  }
  if (demo_.running()) {
    const pid_t pid = demo_.pid();
    if (demo_.reap(&status))
      hub_.log("sim", "demo pid " + std::to_string(pid) + " " + describe_wait_status(status),
               exited_cleanly(status) ? LineKind::info : LineKind::error);
  }
}

}  // namespace simulator
