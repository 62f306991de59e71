// uisvr-sim against clients and a server that misbehave: a server that
// stops answering its manual clock, clients that send their requests slowly
// or never finish them, and other sites' pages that try to take the places
// of the event streams and the waiting requests.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tests/sim/sim_process.h"

namespace {

using namespace simtest;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Answer {
  int status = 0;
  std::string body;
  Clock::duration took{};
};

Answer request(int port, const std::string &method, const std::string &path) {
  httplib::Client http("127.0.0.1", port);
  http.set_read_timeout(120, 0);
  const auto start = Clock::now();
  httplib::Result r = method == "POST" ? http.Post(path) : http.Get(path);
  Answer a;
  a.took = Clock::now() - start;
  if (r) {
    a.status = r->status;
    a.body = r->body;
  }
  return a;
}

// /state's "server", polled until it is `want` (or the safety time is up).
bool state_becomes(int port, const std::string &want) {
  const auto deadline = Clock::now() + 3 * kTimeout;
  std::string server;
  while (Clock::now() < deadline) {
    const Answer a = request(port, "GET", "/state");
    if (a.status == 200 && (server = json::parse(a.body)["server"]) == want) return true;
    poll(nullptr, 0, 50);
  }
  ADD_FAILURE() << "the server stayed \"" << server << "\", not \"" << want << "\"";
  return false;
}

// A headless simulator on the manual clock, its server running.
class ManualSim {
 public:
  ManualSim() : sim({"--port", "0", "--headless", "--manual-clock"}) {}
  void start() {
    ASSERT_NO_FATAL_FAILURE(sim.started());
    ASSERT_NE(sim.wait_line("the server is running"), "") << sim.output();
    pid = json::parse(request(sim.port, "GET", "/state").body)["pid"];
    ASSERT_GT(pid, 0);
  }
  ~ManualSim() {
    if (pid > 0) kill(pid, SIGCONT);
  }
  Simulator sim;
  pid_t pid = 0;
};

// The server stopped (as in a debugger) for longer than a request waits
// for it, with six advances on their way: each answers within the time
// one request waits, every request while it is known to be stopped is
// refused at once, /state says so, and once it runs again the clock and
// the keys work as before. SIGTERM then ends the simulator.
TEST(HostileTest, AServerStoppedLongerThanARequestWaitsDoesNotLoseTheClock) {
  ManualSim m;
  ASSERT_NO_FATAL_FAILURE(m.start());
  const int port = m.sim.port;
  ASSERT_EQ(request(port, "POST", "/clock/advance?ms=100").status, 200);

  ASSERT_EQ(kill(m.pid, SIGSTOP), 0);
  std::vector<std::future<Answer>> advances;
  for (int i = 0; i < 6; ++i)
    advances.push_back(std::async(std::launch::async, request, port, "POST", "/clock/advance?ms=1000"));
  ASSERT_TRUE(state_becomes(port, "not answering"));
  for (const char *path : {"/clock/advance?ms=1", "/key/tap?key=5"}) {
    const Answer a = request(port, "POST", path);
    EXPECT_EQ(a.status, 503) << path;
    EXPECT_EQ(a.body.rfind("uisvr-sim: ", 0), 0u) << a.body;
    EXPECT_LT(a.took, 5s) << path << " waited for a server known to be stopped";
  }
  // Twenty-four keys at once while it is stopped take none of the workers
  // that answer the state.
  std::vector<std::future<Answer>> taps;
  for (int i = 0; i < 24; ++i) taps.push_back(std::async(std::launch::async, request, port, "POST", "/key/tap?key=5"));
  const Answer state = request(port, "GET", "/state");
  EXPECT_EQ(state.status, 200);
  EXPECT_LT(state.took, 2s);
  for (auto &t : taps) EXPECT_EQ(t.get().status, 503);
  for (auto &f : advances) {
    const Answer a = f.get();
    EXPECT_EQ(a.status, 503) << a.body;
    EXPECT_LT(a.took, 40s) << "an advance waited behind another";
  }

  ASSERT_EQ(kill(m.pid, SIGCONT), 0);
  const auto back = Clock::now();
  ASSERT_TRUE(state_becomes(port, "running"));
  const Answer advance = request(port, "POST", "/clock/advance?ms=10");
  EXPECT_EQ(advance.status, 200) << advance.body;
  const Answer tap = request(port, "POST", "/key/tap?key=5");
  EXPECT_EQ(tap.status, 204) << tap.body;
  EXPECT_LT(Clock::now() - back, 5s);
  EXPECT_TRUE(m.sim.stop_within(10s)) << "SIGTERM did not end uisvr-sim";
}

// SIGTERM while the server is stopped and requests wait for it.
TEST(HostileTest, SigtermEndsTheSimulatorWhileItsServerIsStopped) {
  ManualSim m;
  ASSERT_NO_FATAL_FAILURE(m.start());
  ASSERT_EQ(kill(m.pid, SIGSTOP), 0);
  std::vector<std::future<Answer>> waiting;
  for (int i = 0; i < 4; ++i)
    waiting.push_back(std::async(std::launch::async, request, m.sim.port, "POST", "/clock/advance?ms=1000"));
  ASSERT_TRUE(state_becomes(m.sim.port, "not answering"));
  EXPECT_TRUE(m.sim.stop_within(10s)) << "SIGTERM did not end uisvr-sim";
  for (auto &w : waiting) EXPECT_NE(w.get().status, 200);
}

// Clients that send their requests slowly, a byte of the header each
// second (each read is quick, the header never ends), or stop before their
// body, hold no worker: the state is answered at once, and each of them is
// answered 408 once its request did not come in full within the deadline.
TEST(HostileTest, SlowAndUnfinishedRequestsDoNotKeepTheStateFromBeingAnswered) {
  Simulator sim({"--port", "0", "--headless"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(sim.port) + "\r\n";
  std::vector<std::unique_ptr<RawRequest>> slow, unfinished;
  for (int i = 0; i < 24; ++i)
    slow.push_back(std::make_unique<RawRequest>(sim.port, "GET /state HTTP/1.1\r\n" + host + "X-Slow: "));
  for (int i = 0; i < 24; ++i)
    unfinished.push_back(std::make_unique<RawRequest>(
        sim.port, "POST /key/tap?key=5 HTTP/1.1\r\n" + host + "Content-Length: 10\r\n\r\n"));
  // The slow clients' pace, until the test ends.
  std::mutex mu;
  std::condition_variable done;
  bool finished = false;
  std::thread pace([&] {
    std::unique_lock lock(mu);
    while (!done.wait_for(lock, 1s, [&] { return finished; }))
      for (auto &s : slow) s->send("a");
  });
  httplib::Client http("127.0.0.1", sim.port);
  http.set_read_timeout(10, 0);
  const auto asked = Clock::now();
  httplib::Result state = http.Get("/state");
  const auto took = Clock::now() - asked;
  EXPECT_TRUE(state && state->status == 200);
  EXPECT_LT(took, 2s);

  for (auto *group : {&slow, &unfinished})
    for (auto &s : *group) {
      std::string text;
      EXPECT_EQ(s->status(&text), 408);
      EXPECT_EQ(text.rfind("uisvr-sim: ", 0), 0u) << text;
    }
  {
    std::lock_guard lock(mu);
    finished = true;
  }
  done.notify_all();
  pace.join();
}

// Another site's page cannot take the places of the event streams or the
// waiting requests with GETs: refused, the page's own stream still opens.
TEST(HostileTest, OtherSitesPagesCannotTakeTheStreamsOrTheWaitingPlaces) {
  Simulator sim({"--port", "0", "--headless"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(sim.port) + "\r\n";
  const std::string foreign = "Origin: https://attacker.example\r\n";
  std::vector<std::unique_ptr<RawRequest>> taken;
  for (int i = 0; i < 8; ++i)
    taken.push_back(std::make_unique<RawRequest>(sim.port, "GET /events HTTP/1.1\r\n" + host + foreign + "\r\n"));
  for (int i = 0; i < 4; ++i)
    taken.push_back(std::make_unique<RawRequest>(
        sim.port, "GET /frame/next?after=1000000&timeout=5000 HTTP/1.1\r\n" + host + foreign + "\r\n"));
  for (auto &t : taken) {
    std::string text;
    EXPECT_EQ(t->status(&text), 403) << text;
    EXPECT_NE(text.find("uisvr-sim: "), std::string::npos) << text;
  }
  EventStream own(sim.port);
  EXPECT_TRUE(own.wait_until([](const std::vector<EventStream::Event> &e) {
    return !e.empty() && e.front().name == "hello";
  }));
  RawRequest next(sim.port, "GET /frame/next?after=1000000&timeout=10 HTTP/1.1\r\n" + host + "\r\n");
  EXPECT_EQ(next.status(), 504);
}

// Every refusal says why, in a line that names the simulator.
TEST(HostileTest, EveryRefusalBeginsWithTheSimulatorsName) {
  Simulator sim({"--port", "0", "--headless"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(sim.port) + "\r\n";
  const struct {
    const char *what;
    std::string request;
    int status;
  } cases[] = {
      {"a scan code out of range", "POST /key?code=256 HTTP/1.1\r\n" + host + "\r\n", 400},
      {"a scan code that is no number", "POST /key?code=x HTTP/1.1\r\n" + host + "\r\n", 400},
      {"another host", "GET /state HTTP/1.1\r\nHost: attacker.example\r\n\r\n", 403},
      {"a header without end", "GET /state HTTP/1.1\r\nX: " + std::string(20000, 'a'), 431},
  };
  for (const auto &c : cases) {
    RawRequest req(sim.port, c.request);
    std::string text;
    EXPECT_EQ(req.status(&text), c.status) << c.what;
    EXPECT_EQ(text.rfind("uisvr-sim: ", 0), 0u) << c.what << ": " << text;
  }
}

}  // namespace
