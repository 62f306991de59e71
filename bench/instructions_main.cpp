// Runs each measured path a fixed number of times, for valgrind's callgrind
// to count the instructions inside it (./run bench-instructions): stable
// figures on a noisy machine. The device side (the virtual panel's thread)
// is not counted, only the server's own work.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_paths.h"
#include "bench/bench_server.h"

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 100;
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
  bench::server();
  bench::worked_example();
  for (int k = 0; k < runs; ++k) bench::floor_frame();
  for (int k = 0; k < runs; ++k) bench::refresh_worked_example();
  for (int k = 0; k < runs; ++k) {
    bench::key_press_prepare();
    bench::key_press();
  }
  return 0;
}
