// Runs each measured path and its floor a fixed number of times, for
// valgrind's callgrind to count the instructions inside them
// (./run bench-instructions): stable figures on a noisy machine. The device
// side (the virtual panel's thread) is not counted, only the server's own
// work. Each floor's first frame, and each path's, is checked against the
// path's frame: a floor that draws another frame bounds nothing, and the run
// ends with status 1 naming the path.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_paths.h"
#include "bench/bench_server.h"
#include "bench/floors.h"

namespace {

FILE *messages = nullptr;  // the standard error before it went to /dev/null

void check(int path, const char *what) {
  if (bench::floor_frame_matches(path)) return;
  fprintf(messages, "bench-instructions: %s: %s does not draw the path's frame\n", bench::floor_path_name(path),
          what);
  exit(1);
}

void run_floor(int runs, void (*floor)(), int path) {
  for (int k = 0; k < runs; ++k) {
    floor();
    if (k == 0) check(path, "the floor");
  }
}

// A path's runs, `prepare` (untimed, may be null) before each.
void run_path(int runs, void (*prepare)(), void (*path)(), int floor_path) {
  for (int k = 0; k < runs; ++k) {
    if (prepare != nullptr) prepare();
    path();
    if (k == 0) check(floor_path, "the path");
  }
}

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 100;
  messages = fdopen(dup(2), "w");
  setvbuf(messages, nullptr, _IONBF, 0);
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
  bench::server();
  bench::floors_prepare();
  run_floor(runs, bench::floor_rows, -1);
  run_floor(runs, bench::floor_refresh_worked_example, bench::FLOOR_REFRESH);
  run_floor(runs, bench::floor_key_press, bench::FLOOR_KEY_PRESS);
  run_floor(runs, bench::floor_text_screen, bench::FLOOR_TEXT_SCREEN);
  run_floor(runs, bench::floor_menu, bench::FLOOR_MENU);
  run_floor(runs, bench::floor_volume_box, bench::FLOOR_VOLUME_BOX);
  bench::worked_example();
  run_path(runs, nullptr, bench::refresh_worked_example, bench::FLOOR_REFRESH);
  run_path(runs, bench::key_press_prepare, bench::key_press, bench::FLOOR_KEY_PRESS);
  run_path(runs, bench::text_screen_prepare, bench::text_screen, bench::FLOOR_TEXT_SCREEN);
  run_path(runs, bench::menu_prepare, bench::menu, bench::FLOOR_MENU);
  run_path(runs, bench::volume_box_prepare, bench::volume_box, bench::FLOOR_VOLUME_BOX);
  bench::volume_box_done();
  return 0;
}
