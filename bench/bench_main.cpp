// Benchmark entry: runs every benchmark, then prints each path as a ratio to
// its floor. The server's trace lines go to /dev/null, so that the figures
// are not those of a terminal scrolling.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_paths.h"

namespace {

// Each path and the floor it is measured against (bench/floors.h), as
// ./run bench-instructions pairs them; and a shorter menu against the
// frame's copy alone.
struct Ratio {
  std::string path, floor;
};

std::vector<Ratio> ratios() {
  std::vector<Ratio> out;
  for (int k = 0; k < bench::kPathCount; ++k)
    out.push_back({bench::kPaths[k].name, std::string("floor-") + bench::kPaths[k].name});
  out.push_back({"BM_ShowMenu", "floor-rows-copy-write"});
  return out;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    // One figure per path: the run itself, or the median of repetitions.
    for (const Run &r : runs) {
      bool use = r.run_type == Run::RT_Iteration ? r.iterations > 0 : r.aggregate_name == "median";
      if (!use) continue;
      cpu_[r.run_name.function_name] = r.GetAdjustedCPUTime();
      real_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream &out = GetOutputStream();
    char line[160];
    snprintf(line, sizeof(line), "\n%-26s %10s %10s %6s %10s %10s %6s\n", "path", "real ns", "floor", "ratio",
             "CPU ns", "floor", "ratio");
    out << line;
    for (const Ratio &ratio : ratios()) {
      if (real_.count(ratio.path) == 0 || real_.count(ratio.floor) == 0) continue;
      double floor_real = real_[ratio.floor], floor_cpu = cpu_[ratio.floor];
      if (floor_real <= 0 || floor_cpu <= 0) continue;
      double r = real_[ratio.path], c = cpu_[ratio.path];
      snprintf(line, sizeof(line), "%-26s %10.0f %10.0f %6.2f %10.0f %10.0f %6.2f\n", ratio.path.c_str(), r,
               floor_real, r / floor_real, c, floor_cpu, c / floor_cpu);
      out << line;
    }
  }

 private:
  std::map<std::string, double> cpu_, real_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The report goes to the standard output as it was; the server's own
  // output (key traces on standard output, the debug log on standard error)
  // to /dev/null.
  int report_fd = dup(1);
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, 1);
    dup2(null_fd, 2);
  }
  std::ofstream report("/dev/fd/" + std::to_string(report_fd));
  RatioReporter reporter;
  reporter.SetOutputStream(&report);
  reporter.SetErrorStream(&report);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
