// Small pieces on their own: event packets, the digest of the registry's
// entry table, a registry write.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/bench_server.h"
#include "core/packet.h"
#include "store/md5.h"
#include "store/registry.h"

namespace {

void BM_FillPacket(benchmark::State &state) {
  for (auto _ : state) {
    char *packet = nullptr;
    int size = fill_packet('I', "2001", &packet);
    benchmark::DoNotOptimize(size);
    free(packet);
  }
}
BENCHMARK(BM_FillPacket);

void BM_Md5_EntryTable(benchmark::State &state) {
  uint8_t table[192];
  for (int k = 0; k < 192; ++k) table[k] = static_cast<uint8_t>(k * 7);
  uint8_t digest[16];
  for (auto _ : state) {
    MD5(table, sizeof(table), digest);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_Md5_EntryTable);

// Includes the three syncs that end every write.
void BM_RegistryWrite(benchmark::State &state) {
  bench::server();
  const char text[] = "UPTIME_COUNTER=\"123456\"\nBOOT_CYCLE_COUNTER=\"78\"\n";
  for (auto _ : state) benchmark::DoNotOptimize(write_registry("hwinfo", text, sizeof(text) - 1));
}
BENCHMARK(BM_RegistryWrite)->Iterations(200);

}  // namespace
