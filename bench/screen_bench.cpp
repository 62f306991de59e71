// The measured paths (bench/bench_paths.h), each beside its floor
// (bench/floors.h), both checked once as the instruction driver checks
// every run (bench/checks.h). Named as ./run bench-instructions names
// them: NAME and floor-NAME.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_paths.h"
#include "bench/bench_server.h"
#include "bench/checks.h"
#include "bench/floors.h"
#include "display/markup.h"

namespace {

void prepare_once() {
  static bool prepared = false;
  if (prepared) return;
  std::string error;
  if (!bench::checks_prepare(&error)) {
    fprintf(stderr, "bench: %s\n", error.c_str());
    exit(1);
  }
  bench::server();
  bench::floors_prepare();
  prepared = true;
}

// One checked run, then the timed ones, each after its untimed prepare.
void run(benchmark::State &state, void (*prepare)(), void (*fn)(), const bench::Path &p) {
  prepare_once();
  if (prepare != nullptr) prepare();
  bench::poison(p.redraws_all);
  fn();
  std::string fault = bench::frame_fault(p);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    if (prepare != nullptr) {
      state.PauseTiming();
      prepare();
      state.ResumeTiming();
    }
    fn();
  }
  bench::volume_box_done();
}

void BM_Floor_Rows(benchmark::State &state) {
  prepare_once();
  bench::poison(true);
  bench::floor_rows();
  std::string fault = bench::rows_frame_fault();
  if (!fault.empty()) state.SkipWithError(fault.c_str());
  for (auto _ : state) bench::floor_rows();
}

const bool registered = [] {
  benchmark::RegisterBenchmark("floor-rows-copy-write", BM_Floor_Rows);
  for (int k = 0; k < bench::kPathCount; ++k) {
    const bench::Path &p = bench::kPaths[k];
    benchmark::RegisterBenchmark((std::string("floor-") + p.name).c_str(), [&p](benchmark::State &state) {
      run(state, p.floor_prepare, p.floor_run, p);
      state.counters["ink_pixels"] = bench::floor_ink_pixels(p.floor);
      state.counters["rows"] = bench::floor_rows_copied(p.floor);
    });
    benchmark::RegisterBenchmark(p.name, [&p](benchmark::State &state) { run(state, p.prepare, p.run, p); });
  }
  return true;
}();

// A shorter menu, against the frame's copy alone.
void BM_ShowMenu(benchmark::State &state) {
  bench::server();
  for (auto _ : state) show_menu("<ZMenu\n<R1 Call\n2 Book\n3 Settings\n4 Messages", nullptr);
}
BENCHMARK(BM_ShowMenu);

}  // namespace
