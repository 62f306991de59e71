// Benchmark entry: the server's trace lines on standard error go to
// /dev/null, so that the figures are not those of a terminal scrolling.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, 2);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
