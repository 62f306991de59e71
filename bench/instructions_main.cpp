// Runs each measured path and its floor a fixed number of times, for
// valgrind's callgrind to count the instructions inside them
// (./run bench-instructions): stable figures on a noisy machine. The device
// side (the virtual panel's thread) is not counted, only the server's own
// work. Around every run, untimed, the checks of bench/checks.h: a path or
// a floor whose frame is not the one made without it ends the run with
// status 1, naming it.
//
//   uisvr_bench_instructions [RUNS] [--no-op NAME] [--stale NAME]
//   uisvr_bench_instructions --list
//
// --no-op NAME replaces the path NAME (floor-NAME: its floor) by nothing,
// --stale NAME by a write of the frame buffer as it stands: the checks must
// then fail. --list prints each path's name, function and floor's function.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_paths.h"
#include "bench/bench_server.h"
#include "bench/checks.h"
#include "bench/floors.h"
#include "display/window.h"

namespace {

FILE *messages = nullptr;  // the standard error before it went to /dev/null

struct Options {
  int runs = 100;
  std::string no_op;  // a path or floor replaced by nothing
  std::string stale;  // a path or floor replaced by a write of the frame as it stands
  bool list = false;
};

void nothing() {}
void send_as_it_stands() { sync_fb(); }

// The function that runs as `name`: `fn`, or the fault the options put there.
void (*chosen(const Options &o, const std::string &name, void (*fn)()))() {
  if (o.no_op == name) return nothing;
  if (o.stale == name) return send_as_it_stands;
  return fn;
}

void check(const std::string &name, const char *what, const std::string &fault) {
  if (fault.empty()) return;
  fprintf(messages, "bench-instructions: %s: %s: %s\n", name.c_str(), what, fault.c_str());
  exit(1);
}

// `runs` runs of `fn`, each after `prepare` (may be null) and the poison,
// each checked.
void run(const Options &o, const bench::Path &p, bool floor) {
  std::string name = floor ? std::string("floor-") + p.name : p.name;
  void (*prepare)() = floor ? p.floor_prepare : p.prepare;
  void (*fn)() = chosen(o, name, floor ? p.floor_run : p.run);
  for (int k = 0; k < o.runs; ++k) {
    if (prepare != nullptr) prepare();
    bench::poison(p.redraws_all);
    fn();
    check(name, floor ? "the floor" : "the path", bench::frame_fault(p));
  }
}

bool parse(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--list") {
      o->list = true;
    } else if ((a == "--no-op" || a == "--stale") && i + 1 < argc) {
      (a == "--no-op" ? o->no_op : o->stale) = argv[++i];
    } else if (a[0] != '-' && atoi(a.c_str()) > 0) {
      o->runs = atoi(a.c_str());
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    fprintf(stderr, "usage: %s [RUNS] [--no-op NAME] [--stale NAME] | --list\n", argv[0]);
    return 2;
  }
  if (o.list) {
    printf("floor-rows-copy-write - floor_rows\n");
    for (int p = 0; p < bench::kPathCount; ++p)
      printf("%s %s %s\n", bench::kPaths[p].name, bench::kPaths[p].function, bench::kPaths[p].floor_function);
    return 0;
  }
  messages = fdopen(dup(2), "w");
  setvbuf(messages, nullptr, _IONBF, 0);
  std::string error;
  if (!bench::checks_prepare(&error)) {
    fprintf(messages, "bench-instructions: %s\n", error.c_str());
    return 1;
  }
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
  bench::server();
  bench::floors_prepare();
  void (*rows)() = chosen(o, "floor-rows-copy-write", bench::floor_rows);
  for (int k = 0; k < o.runs; ++k) {
    bench::poison(true);
    rows();
    check("floor-rows-copy-write", "the floor", bench::rows_frame_fault());
  }
  for (int p = 0; p < bench::kPathCount; ++p) run(o, bench::kPaths[p], true);
  for (int p = 0; p < bench::kPathCount; ++p) run(o, bench::kPaths[p], false);
  bench::volume_box_done();
  return 0;
}
