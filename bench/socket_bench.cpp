// The socket paths: a 'T' command from the client's socket to the frame on
// the panel, against a bare round trip of the same bytes over a Unix socket
// (plus one frame, which the command must send).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "bench/bench_server.h"
#include "core/uiconn.h"

namespace {

const std::string kText = "notify\n<SOK      Back\ndisp\n<MWelcome\n<SPress a key to continue\n";

void BM_Floor_Socket(benchmark::State &state) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  std::string frame = "T0" + std::to_string(kText.size()) + kText;
  char buf[256];
  for (auto _ : state) {
    send(pair[0], frame.data(), frame.size(), MSG_NOSIGNAL);
    size_t got = 0;
    while (got < frame.size()) got += static_cast<size_t>(read(pair[1], buf, sizeof(buf)));
  }
  close(pair[0]);
  close(pair[1]);
}
BENCHMARK(BM_Floor_Socket);

void BM_TextCommand(benchmark::State &state) {
  bench::Server &s = bench::server();
  for (auto _ : state) {
    bench::send_frame('T', kText);
    uiconn_callback(s.conn, SOCK_EV_READ);
  }
}
BENCHMARK(BM_TextCommand);

}  // namespace
