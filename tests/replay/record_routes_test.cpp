// Recording from uisvr-sim (docs/automation.md): what a client sent and
// got, the keys and the panel's frames are in the recording as they were;
// a recording needs the manual clock.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "recording/recording.h"
#include "tests/sim/sim_process.h"

namespace {

using namespace simtest;

int connect_to(const std::string &path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads from `fd` until `n` bytes came (or the safety time is over).
std::string read_bytes(int fd, size_t n) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    char buf[256];
    const ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r <= 0) break;
    got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

std::string text(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

// uisvr-replay on `file`: its wait status, and what it printed.
int replay(const std::string &file, std::string *output) {
  const std::string command = std::string("'") + UISVR_REPLAY_BINARY + "' '" + file + "' 2>&1";
  FILE *p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output->append(buf, n);
  return pclose(p);
}

// On the real clock, --record makes the simulator move the server's clock
// itself, each move a step: the dim step comes by the pacing alone, and the
// recording replays exactly. Without --record, the real clock cannot record.
TEST(RecordRoutes, OnTheRealClockTheSimulatorPacesTheServersClock) {
  const char *dir = getenv("UISVR_TEST_OUTPUT");
  const std::string file = std::string(dir != nullptr ? dir : "/tmp") + "/paced.uirec";
  {
    // 30 s of the server's clock are 0.3 s of real time at 100 times.
    Simulator sim({"--port", "0", "--headless", "--clock-speed", "100", "--record", file});
    ASSERT_NO_FATAL_FAILURE(sim.started());
    EventStream events(sim.port);
    ASSERT_FALSE(events.wait_running(1).empty()) << sim.output();
    EXPECT_FALSE(events.wait_state(0, [](const std::string &s) { return field(s, "panel") == "dim"; }).empty());
    httplib::Client http("127.0.0.1", sim.port);
    auto stopped = http.Post("/record/stop");
    ASSERT_TRUE(stopped);
    ASSERT_EQ(stopped->status, 200) << stopped->body;
    rec::Recording r;
    std::string error;
    ASSERT_TRUE(rec::decode(stopped->body, &r, &error)) << error;
    int64_t moved = 0;
    for (const rec::Event &e : r.events)
      if (e.kind == rec::Kind::clock) moved += e.ms;
    EXPECT_GE(moved, 30000);
  }
  std::string output;
  const int status = replay(file, &output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

  Simulator real({"--port", "0", "--headless"});
  ASSERT_NO_FATAL_FAILURE(real.started());
  httplib::Client http("127.0.0.1", real.port);
  auto r = http.Post("/record/start");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 409);
  EXPECT_NE(r->body.find("--manual-clock"), std::string::npos) << r->body;
}

// Stopping and starting again, over and over, on the real clock with a
// client of the relay that the restart takes away: each request is answered
// (the relay of the recording that ended used to wait for the turn of the
// restart that was ending it, and the simulator hung for good), and the
// last recording replays equal.
TEST(RecordRoutes, StopAndStartAgainWithAClientOnTheRealClock) {
  const char *dir = getenv("UISVR_TEST_OUTPUT");
  const std::string file = std::string(dir != nullptr ? dir : "/tmp") + "/again.uirec";
  {
    Simulator sim({"--port", "0", "--headless", "--record", file, "--demo", UISVR_DEMO_BINARY});
    ASSERT_NO_FATAL_FAILURE(sim.started());
    EventStream events(sim.port);
    ASSERT_FALSE(events.wait_running(1).empty()) << sim.output();
    httplib::Client http("127.0.0.1", sim.port);
    http.set_read_timeout(std::chrono::seconds(30));
    for (int k = 0; k < 3; ++k) {
      auto stopped = http.Post("/record/stop");
      ASSERT_TRUE(stopped) << "stop " << k << " not answered\n" << sim.output();
      ASSERT_EQ(stopped->status, 200) << stopped->body;
      auto started = http.Post("/record/start");
      ASSERT_TRUE(started) << "start " << k << " not answered\n" << sim.output();
      ASSERT_EQ(started->status, 200) << started->body;
    }
    auto stopped = http.Post("/record/stop");
    ASSERT_TRUE(stopped);
    ASSERT_EQ(stopped->status, 200) << stopped->body;
  }
  std::string output;
  const int status = replay(file, &output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

TEST(RecordRoutes, WhatAClientSentAndGotAndThePanelShowedIsRecorded) {
  Simulator sim({"--port", "0", "--headless", "--manual-clock"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  httplib::Client http("127.0.0.1", sim.port);
  http.set_read_timeout(60, 0);
  EventStream events(sim.port);
  ASSERT_FALSE(events.wait_running(1).empty()) << sim.output();
  auto none = http.Post("/record/stop");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 409);

  auto started = http.Post("/record/start");  // restarts the terminal
  ASSERT_TRUE(started);
  ASSERT_EQ(started->status, 200) << started->body;
  EXPECT_FALSE(events.wait_running(2).empty()) << sim.output();
  auto again = http.Post("/record/start");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 409);

  const int client = connect_to(sim.root + "/tmp/uisvr.0");
  ASSERT_GE(client, 0);
  const std::string frame = "T0013disp\n<LReady\n";  // a text screen: T, its length, the text
  ASSERT_EQ(send(client, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  ASSERT_EQ(http.Post("/clock/advance?ms=0")->status, 200);
  auto tap = http.Post("/key/tap?key=5");
  ASSERT_TRUE(tap);
  ASSERT_EQ(tap->status, 204) << tap->body << http.Get("/log")->body;
  // The key character of 5's press, as a K packet; its release gives none
  // (docs/automation.md).
  const std::string got = read_bytes(client, 6);
  EXPECT_EQ(got, "K00015");
  auto shown = http.Get("/panel.raw");
  ASSERT_TRUE(shown);
  auto stopped = http.Post("/record/stop");
  ASSERT_TRUE(stopped);
  ASSERT_EQ(stopped->status, 200) << stopped->body;
  close(client);

  rec::Recording r;
  std::string error;
  ASSERT_TRUE(rec::decode(stopped->body, &r, &error)) << error;
  std::string sent, received, keys;
  const std::vector<uint8_t> *last_frame = nullptr;
  for (const rec::Event &e : r.events) {
    if (e.kind == rec::Kind::send) sent += text(e.bytes);
    if (e.kind == rec::Kind::packet) received += text(e.bytes);
    if (e.kind == rec::Kind::key) keys += rec::describe(e) + ";";
    if (e.kind == rec::Kind::frame) last_frame = &r.blobs[e.blob];
  }
  ASSERT_FALSE(r.events.empty());
  EXPECT_EQ(r.events[0].kind, rec::Kind::boot);
  EXPECT_EQ(sent, frame);
  EXPECT_EQ(received, got);
  EXPECT_EQ(keys, "key press 0x42;key release 0xc2;");  // 5's scan code, docs/automation.md
  ASSERT_NE(last_frame, nullptr);
  EXPECT_EQ(text(*last_frame), shown->body);
}

}  // namespace
