#include "fuzz/hardware.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_input.h"

extern char **environ;

namespace fuzz {

namespace {

// Set in the environment of the hardware process: the root to build. The
// process is the target's own executable, started afresh, so that it shares
// no state (and no lock another thread held) with the fuzzing process.
constexpr const char *HARDWARE_ENV = "UISVR_FUZZ_HARDWARE";
constexpr int READY_FD = 3;  // the hardware writes one byte here once it serves
constexpr int LIFE_FD = 4;   // end of file here: the fuzzing process is gone

// The hardware process: builds the root, says so on READY_FD, and serves until
// LIFE_FD reads end of file, which is when the fuzzing process ends, however
// it ends. Then it stops the devices and removes the tree.
[[noreturn]] void serve_hardware(sim::DeviceRootOptions options) {
  char ok = 0;
  try {
    sim::DeviceRoot root(options);
    if (options.panel) root.panel().keep_records(false);
    if (options.gpio) root.gpio().keep_records(false);
    ok = 1;
    if (write(READY_FD, &ok, 1) != 1) _exit(1);
    close(READY_FD);
    char byte;
    while (read(LIFE_FD, &byte, 1) != 0) {
    }
  } catch (const std::exception &e) {
    fprintf(stderr, "fuzz hardware: %s\n", e.what());
    if (ok == 0 && write(READY_FD, &ok, 1) != 1) _exit(1);
  }
  std::error_code ignored;
  std::filesystem::remove_all(options.dir, ignored);
  _exit(0);
}

}  // namespace

std::string scratch_dir() {
  struct stat st{};
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return "/tmp";
}

bool runs_inputs(int argc, char **argv) {
  for (int k = 1; k < argc; ++k) {
    std::string_view arg(argv[k]);
    for (std::string_view flag : {"-fork=", "-jobs="})
      if (arg.starts_with(flag) && arg != std::string(flag) + "0") return false;
  }
  return true;
}

const std::string &start_hardware(sim::DeviceRootOptions options) {
  static const std::string root = [&options] {
    options.keypad = false;
    if (const char *dir = getenv(HARDWARE_ENV)) {  // this process is the hardware
      options.dir = dir;
      serve_hardware(options);
    }
    // Short: a socket path under it must fit in 108 bytes.
    std::string dir = scratch_dir() + "/uisvr-fuzz-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) fail("mkdtemp");
    int ready[2], life[2];
    if (pipe2(ready, O_CLOEXEC) < 0 || pipe2(life, O_CLOEXEC) < 0) fail("pipe");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], READY_FD);
    posix_spawn_file_actions_adddup2(&actions, life[0], LIFE_FD);
    std::string marker = std::string(HARDWARE_ENV) + "=" + dir;
    std::vector<char *> env;
    for (char **e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(marker.data());
    env.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char *argv[] = {exe, nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, exe, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) fail("starting the virtual hardware");
    close(ready[1]);
    close(life[0]);  // life[1] stays open for the life of this process
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || ok != 1) fail("the virtual hardware did not start");
    close(ready[0]);
    setenv("UISVR_ROOT", dir.c_str(), 1);
    return dir;
  }();
  return root;
}

}  // namespace fuzz
