// Load: many clients sending frames, coming and going, one that never reads
// its packets and one stalled in the middle of a frame, keys arriving all
// along. The server answers every well-formed request and its descriptors
// and memory stay flat.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/control.h"
#include "tests/support/server_fixture.h"

namespace {

using uitest::Client;
using uitest::frame;

int open_descriptors() {
  int n = 0;
  DIR *d = opendir("/proc/self/fd");
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

long resident_kb() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (f != nullptr) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class LoadTest : public uitest::ServerTest {
 protected:
  // A key on the keypad until the foreground client has its packet: the
  // wall-clock time it took, in microseconds.
  double key_latency(Client &fg) {
    app_advance(2000);  // an Fcn modifier from the load runs out
    size_t before = fg.received().size();
    auto start = std::chrono::steady_clock::now();
    root->keypad().press(0x42);  // '5'
    step_until([&] {
      fg.poll();
      return fg.received().find("K00015", before) != std::string::npos;
    }, 1000);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  static double p99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() * 99 / 100];
  }
  // The newest client asks for its typed text and must get it.
  void expect_answered(Client &fg, int round) {
    std::string typed = std::to_string(round % 100000);
    size_t before = fg.received().size();
    fg.send(frame('i', "disp\n<MNumber\n<i1\n") + frame('m', typed) + frame('G', ""));
    std::string want = frame('I', typed);
    EXPECT_TRUE(step_until([&] {
      fg.poll();
      return fg.received().find(want, before) != std::string::npos;
    }, 2000)) << "round " << round;
  }
};

TEST_F(LoadTest, ManyClientsComingAndGoingWhileKeysArrive) {
  std::mt19937 random(7);
  // The virtual devices keep no records here: a record of every frame
  // would be the test's memory, not the server's.
  root->panel().keep_records(false);
  root->gpio().keep_records(false);
  auto silent = connect();  // the base connection: never reads, gets every 'R'
  auto stalled = connect();
  stalled->send("T0100disp\n<MHalf");
  std::vector<std::unique_ptr<Client>> clients;
  for (int k = 0; k < 62; ++k) clients.push_back(connect());

  Client *newest = clients.back().get();  // the foreground: keys and answers go to it
  std::vector<double> idle;
  for (int k = 0; k < 50; ++k) idle.push_back(key_latency(*newest));

  const std::vector<std::string> frames = {
      frame('T', "notify\n<SMenu    Back\ndisp\n<MHello\n"), frame('S', "ALPHABET"), frame('L', "3"),
      frame('x', "payload of no command"), frame('M', "Title\nOne\nTwo"), frame('t', "1"),
      frame('B', std::string("\x03\x02", 2)), frame('w', "disp\n<LBig\n")};

  int descriptors = 0;
  long resident = 0;
  std::vector<double> loaded;
  const int kFrames = 100000;
  for (int n = 0; n < kFrames; ++n) {
    Client &c = *clients[random() % clients.size()];
    const std::string &f = frames[random() % frames.size()];
    ::send(c.fd(), f.data(), f.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (random() % 100 == 0) {  // a client goes and another comes
      size_t k = random() % clients.size();
      clients[k]->close();
      clients[k] = std::make_unique<Client>(root->file("/tmp/uisvr.0"));
      newest = clients[k].get();
    }
    if (n % 97 == 0) root->keypad().send(random() % 2 ? 0x52 : 0x73), root->keypad().send(0x21);
    app_step(0);
    if (n % 500 == 0)
      for (auto &client : clients) client->poll();
    if (n % 5000 == 4999) {
      // Settle, then the newest client is served and its key comes through.
      for (int turn = 0; turn < 2000 && app_step(0) > 0; ++turn)
        for (auto &client : clients) client->poll();
      step_until([&] { return connections().size() == 64; }, 2000);
      expect_answered(*newest, n);
      loaded.push_back(key_latency(*newest));
      if (n == 9999) {
        descriptors = open_descriptors();
        resident = resident_kb();
      }
    }
  }
  for (int turn = 0; turn < 5000 && app_step(0) > 0; ++turn)
    for (auto &client : clients) client->poll();
  EXPECT_EQ(open_descriptors(), descriptors);
#if !defined(__SANITIZE_ADDRESS__)
  // (The address sanitizer keeps freed memory in quarantine: there the
  // resident size says nothing about the server.)
  EXPECT_LT(resident_kb() - resident, 4096) << "resident memory grew";
#else
  (void)resident;
#endif
  EXPECT_LE(ctx->base_conn->out_bytes, UICONN_OUTQ_MAX);
  printf("key to packet, 99th percentile: %.0f us idle, %.0f us under load\n", p99(idle), p99(loaded));
}

}  // namespace
