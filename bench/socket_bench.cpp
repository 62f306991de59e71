// A bare round trip of a 'T' frame's bytes over a Unix socket: what the
// socket alone costs of a command (the whole command, read, drawn and
// sent, is the t-command path of bench/bench_paths.h).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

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

}  // namespace
