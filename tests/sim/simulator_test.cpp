// uisvr-sim as a user runs it: the real binary with the real server, watched
// through its event stream and driven through its page's endpoints, the
// FIFO and a client on the server's socket.
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <uisvr/uiclient.h>

#include "tests/sim/sim_process.h"

namespace {

using namespace std::chrono_literals;
using namespace simtest;

bool process_exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

std::vector<uint8_t> decode_base64(const std::string &text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) continue;
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

TEST(SimulatorTest, StartRebootOnTheFifoRestartsTheServerAndStopLeavesNoChild) {
  Simulator sim({"--port", "0"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  EventStream events(sim.port);
  const std::string first = events.wait_running(1);
  ASSERT_FALSE(first.empty());
  const pid_t old_pid = std::stoi(field(first, "pid"));

  // What the server writes at the end of a factory reset.
  int fifo = open((sim.root + "/tmp/svcctl").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(write(fifo, "start reboot", 12), 12);
  close(fifo);

  const std::string second = events.wait_running(2);
  ASSERT_FALSE(second.empty()) << sim.output();
  const pid_t new_pid = std::stoi(field(second, "pid"));
  EXPECT_NE(new_pid, old_pid);
  EXPECT_FALSE(process_exists(old_pid)) << "the old server was not ended and collected";
  // On the same root: its socket takes a client.
  int fd = uiclient_connect((sim.root + "/tmp/uisvr.0").c_str());
  EXPECT_GE(fd, 0) << strerror(errno);
  if (fd >= 0) close(fd);

  int status = sim.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sim.output();
  EXPECT_FALSE(process_exists(new_pid)) << "the server outlived the simulator";
  EXPECT_FALSE(std::filesystem::exists(sim.root)) << "the temporary root was left behind";
}

TEST(SimulatorTest, AKeyFromThePageReachesTheClientAndItsScreenReachesTheStream) {
  Simulator sim({"--port", "0"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  EventStream events(sim.port);
  ASSERT_FALSE(events.wait_running(1).empty());
  int fd = uiclient_connect((sim.root + "/tmp/uisvr.0").c_str());
  ASSERT_GE(fd, 0);

  const size_t before = events.count();
  ASSERT_EQ(uiclient_fulltext(fd, "disp\n<LHello\n"), 0);
  // Frames of the start-up may still be on their way: wait until the
  // stream's latest frame is the panel's, which shows the screen just sent.
  std::vector<uint8_t> streamed;
  httplib::Client http("127.0.0.1", sim.port);
  std::string panel;
  EXPECT_TRUE(events.wait_until([&](const std::vector<EventStream::Event> &evs) {
    for (size_t i = before; i < evs.size(); ++i)
      if (evs[i].name == "frame") streamed = decode_base64(evs[i].data);
    if (streamed.empty()) return false;
    httplib::Result frame = http.Get("/frame");
    panel = frame ? frame->body : std::string();
    return std::string(streamed.begin(), streamed.end()) == panel;
  })) << "the stream's latest frame is not the panel's";
  ASSERT_EQ(streamed.size(), 61440u);

  // The keypad's 2, pressed and released on the page.
  EXPECT_EQ(http.Post("/key?code=82")->status, 204);
  EXPECT_EQ(http.Post("/key?code=210")->status, 204);
  uiclient_parser parser;
  uiclient_event ev;
  ASSERT_EQ(uiclient_read_event(fd, &parser, &ev, 5000), 1);
  EXPECT_EQ(ev.type, 'K');
  EXPECT_EQ(ev.payload, "2");
  EXPECT_EQ(http.Post("/key?code=256")->status, 400);
  close(fd);
}

TEST(SimulatorTest, AFastClockDimsAndSwitchesOffThePanelAndAKeyLightsItAgain) {
  // 30 s of the server's clock in 0.3 s.
  Simulator sim({"--port", "0", "--clock-speed", "100"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  EventStream events(sim.port);
  ASSERT_FALSE(events.wait_running(1).empty());
  auto panel_is = [](const char *look) {
    return [look](const std::string &s) { return field(s, "panel") == look; };
  };
  EXPECT_FALSE(events.wait_state(0, panel_is("dim")).empty());
  EXPECT_FALSE(events.wait_state(0, panel_is("off")).empty());

  const size_t before = events.count();
  httplib::Client http("127.0.0.1", sim.port);
  EXPECT_EQ(http.Post("/key?code=82")->status, 204);
  EXPECT_FALSE(events.wait_state(before, panel_is("lit")).empty())
      << "a key after the off step lights the panel again";
}

// A request that changes something is taken from the simulator's own page
// and from programs that name no page, never from another site's page nor
// as a form (which any site can make a browser send).
struct OriginCase {
  const char *what;
  std::string path;
  std::string headers;  // "PORT" stands for the page's port
  std::string body;
  int status;
};

TEST(SimulatorTest, OnlyItsOwnPageAndProgramsWithoutAPageMayPressKeysOrRestart) {
  const OriginCase cases[] = {
      {"another site's page", "/key?code=210", "Origin: https://attacker.example\r\n", "", 403},
      {"another site's restart", "/restart", "Origin: https://attacker.example\r\n", "", 403},
      {"a page of no origin", "/restart", "Origin: null\r\n", "", 403},
      {"another port on this host", "/key?code=210", "Origin: http://127.0.0.1:1\r\n", "", 403},
      {"a form sent without Origin", "/key?code=210",
       "Content-Type: application/x-www-form-urlencoded\r\n", "a=1", 415},
      {"a multipart form", "/key?code=210", "Content-Type: multipart/form-data; boundary=x\r\n",
       "--x--", 415},
      {"a plain text form", "/restart", "Content-Type: Text/Plain;charset=UTF-8\r\n", "a=1", 415},
      {"the page at 127.0.0.1", "/key?code=210", "Origin: http://127.0.0.1:PORT\r\n", "", 204},
      {"the page at localhost", "/key?code=210", "Origin: http://localhost:PORT\r\n", "", 204},
      {"curl, no length", "/key?code=210", "", "", 204},
      {"a small JSON body", "/key?code=210", "Content-Type: application/json\r\n", "{}", 204},
  };
  Simulator sim({"--port", "0"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  EventStream events(sim.port);
  ASSERT_FALSE(events.wait_running(1).empty());
  for (const OriginCase &c : cases) {
    std::string headers = std::regex_replace(c.headers, std::regex("PORT"), std::to_string(sim.port));
    if (!c.body.empty()) headers += "Content-Length: " + std::to_string(c.body.size()) + "\r\n";
    RawRequest req(sim.port, post(sim.port, c.path, headers) + c.body);
    EXPECT_EQ(req.status(), c.status) << c.what;
  }
  // Nothing refused restarted the terminal.
  EXPECT_EQ(field(events.wait_running(1), "boots"), "1");
  EXPECT_EQ(field(std::string(httplib::Client("127.0.0.1", sim.port).Get("/state")->body), "boots"), "1");
}

// A body is judged by its headers before any of it is read: the answer comes
// while the client has sent none of it.
TEST(SimulatorTest, ALargeOrUnmeasuredBodyIsRefusedBeforeItIsRead) {
  const struct {
    const char *what;
    std::string headers;
    int status;
  } cases[] = {
      {"900 MB announced", "Content-Length: 900000000\r\n", 413},
      {"just over the limit", "Content-Length: 1025\r\n", 413},
      {"a length of many digits", "Content-Length: 99999999999999999999999\r\n", 413},
      {"chunked, no length", "Transfer-Encoding: chunked\r\n", 411},
  };
  Simulator sim({"--port", "0"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  for (const auto &c : cases) {
    RawRequest req(sim.port, post(sim.port, "/key?code=210", c.headers));
    std::string text;
    EXPECT_EQ(req.status(&text), c.status) << c.what << ": " << text;
  }
}

// Pages left open (or streams opened on purpose) never take the workers that
// serve the page, keys and the state: those beyond the limit are refused
// with a reason, and the rest is answered while they stay open.
TEST(SimulatorTest, OpenEventStreamsDoNotStarveTheOtherRequests) {
  Simulator sim({"--port", "0"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  std::vector<std::unique_ptr<RawRequest>> streams;
  int open = 0, refused = 0;
  for (int i = 0; i < 24; ++i) {
    streams.push_back(std::make_unique<RawRequest>(
        sim.port, "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(sim.port) + "\r\n\r\n"));
    std::string text;
    const int status = streams.back()->status(&text);
    if (status == 200) {
      ++open;
    } else {
      EXPECT_EQ(status, 503) << text;
      EXPECT_NE(text.find("event streams at once"), std::string::npos) << text;
      ++refused;
    }
  }
  EXPECT_GT(open, 0);
  EXPECT_GT(refused, 0);
  for (const char *path : {"/", "/app.js", "/state", "/frame"}) {
    RawRequest get(sim.port, "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                 std::to_string(sim.port) + "\r\n\r\n");
    EXPECT_EQ(get.status(), 200) << path;
  }
  RawRequest key(sim.port, post(sim.port, "/key?code=210", "Content-Length: 0\r\n"));
  const int status = key.status();
  EXPECT_TRUE(status == 204 || status == 409) << status;  // 409: the server not yet up
  // A stream closed gives its place to a new page, once the simulator has
  // found that its page went away (at its next writes), as a page that
  // retries after the refusal sees it.
  streams.clear();
  const auto deadline = std::chrono::steady_clock::now() + 3 * kTimeout;
  int again = 0;
  while (again != 200 && std::chrono::steady_clock::now() < deadline) {
    RawRequest stream(sim.port, "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(sim.port) + "\r\n\r\n");
    again = stream.status();
    if (again != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a retry's pause
  }
  EXPECT_EQ(again, 200) << "no stream after the others closed";
}

TEST(SimulatorTest, APortInUseIsReportedAndEndsTheSimulator) {
  Simulator first({"--port", "0"});
  ASSERT_NO_FATAL_FAILURE(first.started());
  Simulator second({"--port", std::to_string(first.port)});
  EXPECT_NE(second.wait_line("cannot listen on 127\\.0\\.0\\.1:\\d+: Address already in use"), "");
  int status = second.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << second.output();
}

}  // namespace
