// uisvr-sim: the terminal on a PC, with its panel and keypad in a web page.
//
//   build/sim/uisvr-sim [--dir DIR] [--phone NUMBER] [--port PORT]
//                       [--server PATH] [--demo PATH] [--pictures DIR]
//                       [--clock-speed N | --manual-clock] [--headless]
//                       [--record FILE] [--quiet | --verbose]
//   build/sim/uisvr-sim --replay FILE [--server PATH] [--dir DIR]
//
// Prints the device root, then the page's address once the server starts;
// with --headless, also lines a shell can eval (export UISVR_ROOT=...).
// See sim/simulator/simulator.h for what it does.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "replay/replay.h"
#include "sim/simulator/simulator.h"

namespace {

namespace fs = std::filesystem;

// Turns the command line into simulator::Options and starts one of two runs with them. main first
// finds default server and picture paths around its own executable, lets the arguments override
// them, then checks what can only be judged once all are read. With --replay, replay_recording
// plays the file and its status becomes the exit status; otherwise simulator::run takes over. A
// bad argument or clashing clock options exit with 2, a missing picture folder with 1.
void usage(FILE *to) {
  fprintf(to,
          "usage: uisvr-sim [options]\n"
          "  --dir DIR         device root, kept between runs (default: a fresh temporary one)\n"
          "  --phone NUMBER    the terminal's number, SIP_LOCAL_PHONE_NUM (default 305)\n"
          "  --port PORT       port of the page on 127.0.0.1 (default 8160; 0: any free one)\n"
          "  --server PATH     the uisvr binary (default: the one of this build)\n"
          "  --demo PATH       a client program to start once the server listens\n"
          "  --pictures DIR    the five pictures, *.bmp (default: the project's assets/)\n"
          "  --clock-speed N   run the server's clock N times faster (UISVR_CLOCK_SPEED)\n"
          "  --manual-clock    the server's clock moves only by POST /clock/advance?ms=N\n"
          "  --headless        for programs, no page needed: prints export UISVR_ROOT=... and\n"
          "                    the automation address (docs/automation.md)\n"
          "  --record FILE     record the session from the server's start, written to FILE by\n"
          "                    POST /record/stop or at the end (docs/recording.md); on the real clock\n"
          "                    the simulator moves the server's clock in steps of 20 ms\n"
          "  --replay FILE     play a recording back against the server and check every frame and\n"
          "                    packet, as uisvr-replay does; --dir DIR: where a differing frame's\n"
          "                    PNGs go; exit status 0 all equal, 1 a difference\n"
          "  --quiet           the server's output only on the page's log, not on stderr\n"
          "  --verbose         the server's output on stderr too (the default)\n");
}

// The first of `candidates` that exists, else the last one.
std::string first_existing(std::initializer_list<fs::path> candidates) {
  fs::path last;
  for (const fs::path &p : candidates) {
    std::error_code ec;
    // The error_code forms keep a path that cannot be examined from throwing; it is passed over
    // like an absent one.
    if (fs::exists(p, ec)) return fs::weakly_canonical(p, ec).string();
    last = p;
  }
  // Nothing exists: the last candidate goes back as written, which lets main's picture-folder
  // message name it.
  return last.string();
}

bool parse_int(const char *text, int min, int max, int *out) {
  char *end = nullptr;
  long v = strtol(text, &end, 10);
  // An empty text leaves `end` at its terminator, so it needs a test of its own; 80x stops at the
  // x. strtol clamps on overflow, and the range test then refuses the result for main's ranges, 0
  // to 65535 and 1 to 1000.
  if (*text == '\0' || *end != '\0' || v < min || v > max) return false;
  *out = static_cast<int>(v);
  return true;
}

// --replay: the recording against the simulator's server, as uisvr-replay
// plays it.
int replay_recording(const std::string &file, const simulator::Options &o) {
  rec::Recording r;
  std::string error;
  if (!rec::read_file(file, &r, &error)) {
    fprintf(stderr, "uisvr-sim: %s\n", error.c_str());
    return replay::bad_file;
  }
  replay::Options ro;
  ro.server = {o.server};
  if (!o.dir.empty()) ro.out_dir = o.dir;
  // --quiet drops only the progress lines; the result and the pictures written are printed
  // regardless.
  if (!o.quiet) ro.progress = [](const std::string &line) { printf("uisvr-sim: %s\n", line.c_str()); };
  const replay::Result result = replay::run(r, ro);
  printf("uisvr-sim: %s\n", result.message.c_str());
  for (const std::string &p : result.pictures) printf("uisvr-sim: wrote %s\n", p.c_str());
  return result.status;
}

}  // namespace

int main(int argc, char **argv) {
  // Line by line even into a pipe, so a program waiting for the address gets each line at once;
  // setvbuf has to come before the stream's first output.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  setvbuf(stderr, nullptr, _IOLBF, 0);

  std::error_code ec;
  // The link's target, unlike argv[0], finds the neighbours from any working directory. If it
  // cannot be read, exe_dir is empty and the candidates become relative to the working directory.
  const fs::path exe_dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  simulator::Options o;
  std::string replay_file;
  // Beside the simulator's build (build/sim/uisvr-sim and build/server/uisvr),
  // or installed (PREFIX/bin/uisvr-sim, PREFIX/sbin/uisvr, PREFIX/share/uisvr/icon).
  o.server = first_existing({exe_dir / "uisvr", exe_dir / "../server/uisvr", exe_dir / "../sbin/uisvr",
                             UISVR_SERVER_BINARY});
  o.pictures = first_existing({exe_dir / "assets", exe_dir / "../share/uisvr/icon", UISVR_ASSETS_DIR});

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Null on the last argument. The flags below `continue` before the ++i and so consume one
    // argument; an option with a value consumes two.
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else if (arg == "--quiet" || arg == "--verbose") {
      // The later of the two wins when both are given.
      o.quiet = arg == "--quiet";
      continue;
    } else if (arg == "--headless") {
      o.headless = true;
      continue;
    } else if (arg == "--manual-clock") {
      o.manual_clock = true;
      continue;
    } else if (value == nullptr) {
      ok = false;
    } else if (arg == "--dir") {
      o.dir = value;
    } else if (arg == "--phone") {
      o.phone = value;
    } else if (arg == "--port") {
      ok = parse_int(value, 0, 65535, &o.port);
    } else if (arg == "--server") {
      o.server = value;
    } else if (arg == "--demo") {
      o.demo = value;
    } else if (arg == "--pictures") {
      o.pictures = value;
    } else if (arg == "--replay") {
      replay_file = value;
    } else if (arg == "--record") {
      o.record = value;
    } else if (arg == "--clock-speed") {
      ok = parse_int(value, 1, 1000, &o.clock_speed);
    } else {
      ok = false;
    }
    if (!ok) {
      fprintf(stderr, "uisvr-sim: bad argument: %s%s%s\n", arg.c_str(), value ? " " : "",
              value ? value : "");
      usage(stderr);
      return 2;
    }
    ++i;
  }
  // Tested after the loop so that the order of the two does not matter. parse_int takes no speed
  // below 1, so even --clock-speed 1 clashes.
  if (o.manual_clock && o.clock_speed > 0) {
    fprintf(stderr, "uisvr-sim: --manual-clock and --clock-speed exclude each other\n");
    return 2;
  }
  // Ahead of the picture test, since a replay uses only the server, dir and quiet options.
  if (!replay_file.empty()) return replay_recording(replay_file, o);
  if (!o.pictures.empty() && !fs::is_directory(o.pictures, ec)) {
    fprintf(stderr, "uisvr-sim: no picture folder at %s (give --pictures DIR)\n", o.pictures.c_str());
    return 1;
  }
  return simulator::run(o);
}
