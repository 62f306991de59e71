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

namespace {

// Each path and the floor it is measured against: its minimal composition
// (bench/floors.h); the 'T' command's floor is the socket round trip plus the
// frame copied and written.
struct Ratio {
  const char *path;
  std::vector<const char *> floors;
};
const Ratio kRatios[] = {
    {"BM_Refresh_WorkedExample", {"BM_Floor_WorkedExample"}},
    {"BM_KeyPress_InputScreen", {"BM_Floor_KeyPress"}},
    {"BM_Refresh_TextScreen", {"BM_Floor_TextScreen"}},
    {"BM_Menu_7Lines", {"BM_Floor_Menu"}},
    {"BM_Refresh_VolumeBox", {"BM_Floor_VolumeBox"}},
    {"BM_ShowMenu", {"BM_Floor_Rows"}},
    {"BM_TextCommand", {"BM_Floor_Socket", "BM_Floor_Rows"}},
};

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
    for (const Ratio &ratio : kRatios) {
      double floor_real = 0, floor_cpu = 0;
      bool have = real_.count(ratio.path) > 0;
      for (const char *f : ratio.floors) {
        have = have && real_.count(f) > 0;
        if (have) {
          floor_real += real_[f];
          floor_cpu += cpu_[f];
        }
      }
      if (!have || floor_real <= 0 || floor_cpu <= 0) continue;
      double r = real_[ratio.path], c = cpu_[ratio.path];
      snprintf(line, sizeof(line), "%-26s %10.0f %10.0f %6.2f %10.0f %10.0f %6.2f\n", ratio.path + 3, r, floor_real,
               r / floor_real, c, floor_cpu, c / floor_cpu);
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
