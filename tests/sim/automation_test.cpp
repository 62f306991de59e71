// The automation routes of uisvr-sim (docs/automation.md), on the real
// binary with the real server: keys by name reach a client, frames and
// pictures are waited for, the manual clock moves the server's timers, and
// refusals come with their status codes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <png.h>
#include <poll.h>
#include <signal.h>

#include <cmath>

#include <string>
#include <vector>

#include <uisvr/uiclient.h>

#include "sim/simulator/panel_png.h"
#include "tests/sim/sim_process.h"

namespace {

using namespace simtest;
using nlohmann::json;

// A headless simulator on the manual clock (or not), its server running
// and a client in the foreground, which the keys need.
class Automation {
 public:
  explicit Automation(bool manual_clock)
      : sim(manual_clock ? std::vector<std::string>{"--port", "0", "--headless", "--manual-clock"}
                         : std::vector<std::string>{"--port", "0", "--headless"}),
        manual_clock_(manual_clock) {}

  void start() {
    ASSERT_NO_FATAL_FAILURE(sim.started());
    http = std::make_unique<httplib::Client>("127.0.0.1", sim.port);
    http->set_read_timeout(30, 0);
    events = std::make_unique<EventStream>(sim.port);
    ASSERT_FALSE(events->wait_running(1).empty()) << sim.output() << http->Get("/state")->body << "\n"
                                                  << http->Get("/log")->body;
    client = uiclient_connect((sim.root + "/tmp/uisvr.0").c_str());
    ASSERT_GE(client, 0);
    ASSERT_EQ(uiclient_fulltext(client, "disp\n<LReady\n"), 0);
    // On the manual clock, a few turns of the server's loop for it to take
    // the screen (each clock request is answered in a turn of its own).
    for (int i = 0; manual_clock_ && i < 3; ++i) ASSERT_EQ(post("/clock/advance?ms=0"), 200);
  }
  ~Automation() {
    if (client >= 0) close(client);
  }

  int post(const std::string &path, std::string *body = nullptr) {
    httplib::Result r = http->Post(path);
    if (!r) return 0;
    if (body != nullptr) *body = r->body;
    return r->status;
  }
  // The next `n` key characters the client gets (fewer when they do not
  // come within the safety time); with n 0, those already there.
  std::vector<std::string> keys(size_t n) {
    std::vector<std::string> out;
    uiclient_event ev;
    while ((n == 0 || out.size() < n) &&
           uiclient_read_event(client, &parser, &ev, n == 0 ? 0 : 5000) == 1)
      if (ev.type == 'K') out.push_back(ev.payload);
    return out;
  }

  Simulator sim;
  std::unique_ptr<httplib::Client> http;
  std::unique_ptr<EventStream> events;
  int client = -1;
  uiclient_parser parser;

 private:
  bool manual_clock_;
};

TEST(AutomationTest, KeysByNameOrCodeReachTheClient) {
  const struct {
    std::string path;
    std::vector<std::string> keys;  // the key characters the client gets
  } cases[] = {
      {"/key/tap?key=2", {"2"}},
      {"/key/tap?key=STAR", {"*"}},
      {"/key/tap?key=Hash&count=3", {"#", "#", "#"}},
      {"/key/tap?code=0x53", {"1"}},
      {"/key/tap?code=34", {"0"}},
      {"/key/tap?key=y", {"Y", "Z"}},  // 'Z' is the release of Y
      {"/key/press?key=ok", {"S"}},
      {"/key/release?key=select", {"A"}},
      {"/key/tap?key=softleft", {"W"}},
      {"/key/tap?key=softright", {"w"}},
      {"/key/tap?key=left", {"l"}},
      {"/key/tap?key=right", {"r"}},
      {"/key/tap?key=v", {"V"}},
      {"/key/hold?key=b&ms=500", {"B", "b"}},
  };
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  for (const auto &c : cases) {
    EXPECT_EQ(a.post(c.path), 204) << c.path;
    EXPECT_EQ(a.keys(c.keys.size()), c.keys) << c.path;
  }
  // On the manual clock a key route answers once the server has taken the
  // keys: what they gave the client is there already.
  for (const auto &c : cases) {
    EXPECT_EQ(a.post(c.path), 204) << c.path;
    EXPECT_EQ(a.keys(0), c.keys) << c.path;
  }
}

TEST(AutomationTest, KeysInOrderAndNothingFromARefusedKey) {
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  const struct {
    std::string path;
    int status;
  } refused[] = {
      {"/key/tap?key=nope", 400},     {"/key/tap?code=0x80", 400},   {"/key/tap?code=12x", 400},
      {"/key/tap?key=2&code=82", 400}, {"/key/tap", 400},             {"/key/tap?key=2&count=0", 400},
      {"/key/tap?key=2&count=101", 400}, {"/key/hold?key=2", 400},    {"/key/hold?key=2&ms=-1", 400},
      {"/key/press?key=", 400},
  };
  for (const auto &c : refused) {
    std::string body;
    EXPECT_EQ(a.post(c.path, &body), c.status) << c.path;
    EXPECT_NE(body.find("uisvr-sim: "), std::string::npos) << c.path << ": " << body;
  }
  std::string body;
  a.post("/key/tap?key=nope", &body);
  EXPECT_NE(body.find("softleft"), std::string::npos) << "the answer lists the keys: " << body;
  // Nothing of the refused ones came; the next keys come in order.
  EXPECT_EQ(a.post("/key/tap?key=1"), 204);
  EXPECT_EQ(a.post("/key/tap?key=2"), 204);
  EXPECT_EQ(a.keys(2), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(a.keys(0), std::vector<std::string>{});
}

// The reset key held on the manual clock: 11 s of the terminal's clock is a
// factory reset (the server asks the FIFO for a reboot), 5 s is not.
TEST(AutomationTest, HoldingResetOnTheManualClockResetsOnlyAfterElevenSeconds) {
  for (const int ms : {5000, 11000}) {
    Automation a(true);
    ASSERT_NO_FATAL_FAILURE(a.start());
    const size_t before = a.events->count();
    EXPECT_EQ(a.post("/key/hold?key=reset&ms=" + std::to_string(ms)), 204);
    if (ms < 11000) {
      ASSERT_TRUE(a.events->wait_until([&](const std::vector<EventStream::Event> &evs) {
        for (size_t i = before; i < evs.size(); ++i)
          if (evs[i].name == "log" && evs[i].data.find("time is not enough") != std::string::npos) return true;
        return false;
      })) << a.sim.output();
      EXPECT_EQ(json::parse(a.http->Get("/svcctl")->body), json::array());
    } else {
      ASSERT_FALSE(a.events->wait_running(2).empty()) << "no reboot after the reset";
      EXPECT_EQ(json::parse(a.http->Get("/svcctl")->body), json::array({"start reboot"}));
      // The server started again has a clock of its own, from 0.
      std::string body;
      ASSERT_EQ(a.post("/clock/advance?ms=0", &body), 200) << body;
      EXPECT_LT(json::parse(body)["clockMs"].get<int64_t>(), 11000);
    }
  }
}

TEST(AutomationTest, TheManualClockMovesTheServersTimersAndTheRealOneRefuses) {
  {
    Automation real(false);
    ASSERT_NO_FATAL_FAILURE(real.start());
    std::string body;
    EXPECT_EQ(real.post("/clock/advance?ms=1000", &body), 409) << body;
    EXPECT_EQ(json::parse(real.http->Get("/state")->body)["manualClock"], false);
  }
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  for (const char *bad : {"/clock/advance", "/clock/advance?ms=-5", "/clock/advance?ms=86400001",
                          "/clock/advance?ms=1e3"})
    EXPECT_EQ(a.post(bad), 400) << bad;
  std::string body;
  ASSERT_EQ(a.post("/clock/advance?ms=0", &body), 200);
  const int64_t start = json::parse(body)["clockMs"];
  EXPECT_EQ(json::parse(a.http->Get("/state")->body)["panel"], "lit");
  // The dim step comes 30 s after the last key; what it sent to the panel
  // was sent before the answer.
  ASSERT_EQ(a.post("/clock/advance?ms=31000", &body), 200);
  EXPECT_EQ(json::parse(body)["clockMs"], start + 31000);
  const json state = json::parse(a.http->Get("/state")->body);
  EXPECT_EQ(state["panel"], "dim");
  EXPECT_EQ(state["manualClock"], true);
}

TEST(AutomationTest, PanelPngAndRawShowTheSameFrameAndFramesAreWaitedFor) {
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  httplib::Result raw = a.http->Get("/panel.raw");
  httplib::Result png = a.http->Get("/panel.png");
  ASSERT_TRUE(raw && png);
  ASSERT_EQ(raw->body.size(), 61440u);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(raw->get_header_value("X-Frame-Count"), png->get_header_value("X-Frame-Count"));
  std::vector<uint8_t> decoded;
  std::string error;
  ASSERT_TRUE(simulator::png_to_frame(png->body, &decoded, &error)) << error;
  EXPECT_TRUE(simulator::same_picture(decoded, std::vector<uint8_t>(raw->body.begin(), raw->body.end())));
  const std::string count = raw->get_header_value("X-Frame-Count");

  // Nothing draws on the manual clock without a cause: the wait times out.
  httplib::Result none = a.http->Get("/frame/next?after=" + count + "&timeout=200");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 504);
  EXPECT_EQ(a.http->Get("/frame/next?after=x")->status, 400);
  EXPECT_EQ(a.http->Get("/frame/next?timeout=120001")->status, 400);

  // A screen sent meanwhile is the next frame, and the panel then equals it.
  ASSERT_EQ(uiclient_fulltext(a.client, "disp\n<LHello\n"), 0);
  httplib::Result next = a.http->Get("/frame/next?after=" + count + "&timeout=10000");
  ASSERT_TRUE(next);
  ASSERT_EQ(next->status, 200);
  EXPECT_GT(std::stoull(next->get_header_value("X-Frame-Count")), std::stoull(count));
  httplib::Result same = a.http->Post("/frame/wait?timeout=10000", next->body, "image/png");
  ASSERT_TRUE(same);
  EXPECT_EQ(same->status, 200) << same->body;
  // An earlier picture (and a black one) is not shown: 504.
  EXPECT_EQ(a.http->Post("/frame/wait?timeout=100", png->body, "image/png")->status, 504);
  const std::string black = simulator::frame_png(std::vector<uint8_t>(61440));
  EXPECT_EQ(a.http->Post("/frame/wait?timeout=100", black, "image/png")->status, 504);
}

TEST(AutomationTest, AWaitForAPictureRefusesWhatIsNotAPanelPng) {
  Automation a(false);
  ASSERT_NO_FATAL_FAILURE(a.start());
  const std::string black = simulator::frame_png(std::vector<uint8_t>(61440));
  const struct {
    const char *what;
    std::string body, type;
    int status;
  } cases[] = {
      {"not a PNG", "hello", "image/png", 400},
      {"a cut PNG", black.substr(0, black.size() / 2), "image/png", 400},
      {"another type", black, "application/octet-stream", 415},
      {"a form's type", black, "text/plain", 415},
      {"over 256 KiB", std::string(256 * 1024 + 1, 'x'), "image/png", 413},
  };
  for (const auto &c : cases) {
    httplib::Result r = a.http->Post("/frame/wait?timeout=100", c.body, c.type);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
  }
}

TEST(AutomationTest, ForeignPagesAndLargeBodiesAreRefusedOnEveryRoute) {
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  const struct {
    const char *path, *headers;
    int status;
  } cases[] = {
      {"/key/tap?key=2", "Origin: https://attacker.example\r\n", 403},
      {"/key/hold?key=reset&ms=12000", "Origin: https://attacker.example\r\n", 403},
      {"/clock/advance?ms=1000", "Origin: http://127.0.0.1:1\r\n", 403},
      {"/frame/wait", "Origin: https://attacker.example\r\nContent-Type: image/png\r\n", 403},
      {"/key/tap?key=2", "Content-Length: 2000\r\n", 413},
      {"/clock/advance?ms=1", "Content-Length: 1025\r\n", 413},
      {"/frame/wait", "Content-Type: image/png\r\nContent-Length: 262145\r\n", 413},
  };
  for (const auto &c : cases) {
    RawRequest req(a.sim.port, post(a.sim.port, c.path, c.headers));
    std::string text;
    EXPECT_EQ(req.status(&text), c.status) << c.path << " " << c.headers << text;
  }
  EXPECT_EQ(a.post("/clock/advance?ms=0"), 200);  // a key would have been taken by now
  EXPECT_EQ(a.keys(0), std::vector<std::string>{}) << "a refused key reached the client";
  EXPECT_EQ(json::parse(a.http->Get("/state")->body)["boots"], 1);
}

TEST(AutomationTest, TheLogFromAnIdAndTheHeadlessStartLines) {
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  // What a shell evals: the root in quotes, and the address.
  EXPECT_NE(a.sim.wait_line("^export UISVR_SIM_URL="), "");
  EXPECT_NE(a.sim.output().find("export UISVR_ROOT='" + a.sim.root + "'\n"), std::string::npos) << a.sim.output();
  EXPECT_NE(a.sim.output().find("export UISVR_SIM_URL=http://127.0.0.1:" + std::to_string(a.sim.port) + "\n"),
            std::string::npos)
      << a.sim.output();

  const json all = json::parse(a.http->Get("/log")->body);
  ASSERT_TRUE(all.is_array() && !all.empty());
  const uint64_t last = all.back()["id"];
  EXPECT_EQ(a.post("/key/tap?key=5"), 204);
  const json newer = json::parse(a.http->Get("/log?after=" + std::to_string(last))->body);
  ASSERT_FALSE(newer.empty());
  bool press = false;
  for (const json &line : newer) {
    EXPECT_GT(line["id"].get<uint64_t>(), last);
    press = press || (line["src"] == "kbd" && line["text"] == "press 0x42");
  }
  EXPECT_TRUE(press) << newer.dump();
  EXPECT_EQ(a.http->Get("/log?after=-1")->status, 400);
}

}  // namespace

namespace {

// Waiting requests hold a worker each: beyond four at once the next is
// refused at once, and the page's own requests are still answered.
TEST(AutomationTest, AtMostFourRequestsWaitAtOnce) {
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  const std::string get = "GET /frame/next?after=1000000&timeout=1000 HTTP/1.1\r\nHost: 127.0.0.1:" +
                          std::to_string(a.sim.port) + "\r\n\r\n";
  std::vector<std::unique_ptr<RawRequest>> waits;
  for (int i = 0; i < 5; ++i) waits.push_back(std::make_unique<RawRequest>(a.sim.port, get));
  EXPECT_EQ(a.http->Get("/state")->status, 200);
  int refused = 0, timed_out = 0;
  for (auto &w : waits) {
    const int status = w->status();
    refused += status == 503;
    timed_out += status == 504;
  }
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(timed_out, 4);
}

}  // namespace

namespace {

// A PNG's 8-bit RGB components, as any decoder gives them.
std::vector<uint8_t> png_rgb(const std::string &png) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

// What docs/automation.md says a person sees: each 6-bit component v shown
// as the 8 bits (v << 2) | (v >> 4), times 42 % when dim (rounded to the
// nearest), black when off.
std::vector<uint8_t> as_seen(const std::string &raw, int percent) {
  std::vector<uint8_t> out;
  for (unsigned char v : raw) {
    const int full = ((v & 63) << 2) | ((v & 63) >> 4);
    out.push_back(static_cast<uint8_t>(std::lround(full * percent / 100.0)));
  }
  return out;
}

TEST(AutomationTest, PanelPngWithLookShowsTheGlassLitDimAndOff) {
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  const std::string raw = a.http->Get("/panel.raw")->body;
  ASSERT_EQ(raw.size(), 61440u);
  const struct {
    int64_t advance;  // ms of the clock before the look
    const char *look;
    int percent;
  } steps[] = {{0, "lit", 100}, {31000, "dim", 42}, {30000, "off", 0}};
  for (const auto &step : steps) {
    ASSERT_EQ(a.post("/clock/advance?ms=" + std::to_string(step.advance)), 200);
    EXPECT_EQ(a.http->Get("/panel.raw")->body, raw) << "the server drew nothing new " << step.look;
    httplib::Result seen = a.http->Get("/panel.png?look=1");
    httplib::Result drawn = a.http->Get("/panel.png?look=0");
    ASSERT_TRUE(seen && drawn);
    EXPECT_EQ(seen->get_header_value("X-Panel-Look"), step.look);
    EXPECT_EQ(png_rgb(seen->body), as_seen(raw, step.percent)) << step.look;
    EXPECT_EQ(png_rgb(drawn->body), as_seen(raw, 100)) << "without look, the frame as drawn " << step.look;
  }
  EXPECT_NE(as_seen(raw, 42), as_seen(raw, 100)) << "the idle screen is not all black";
  for (const char *bad : {"/panel.png?look=2", "/panel.png?look=yes", "/panel.png?look="})
    EXPECT_EQ(a.http->Get(bad)->status, 400) << bad;
}

// A log line with `text` in it (the first), or null.
json line_with(const json &log, const std::string &text) {
  for (const json &line : log)
    if (line["text"].get<std::string>().find(text) != std::string::npos) return line;
  return nullptr;
}

TEST(AutomationTest, TheLogTellsTheServersDebugLinesAndRealErrorsApart) {
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  ASSERT_EQ(a.post("/clock/advance?ms=31000"), 200);  // the dim step: a notice of the panel's lock
  RawRequest foreign(a.sim.port, post(a.sim.port, "/key/tap?key=2", "Origin: https://elsewhere.example\r\n"));
  ASSERT_EQ(foreign.status(), 403);
  // The server's output comes on a pipe of its own: its lines may follow the answer.
  ASSERT_TRUE(a.events->wait_until([](const std::vector<EventStream::Event> &evs) {
    for (const EventStream::Event &ev : evs)
      if (ev.name == "log" && ev.data.find("lock=") != std::string::npos) return true;
    return false;
  })) << a.http->Get("/log")->body;
  const json log = json::parse(a.http->Get("/log")->body);
  const struct {
    const char *text, *src, *kind;
    json level;  // null: the line has none
  } cases[] = {
      {"server started: ", "sim", "info", nullptr},
      {": sync fb", "uisvr", "debug", "trace"},
      {"!!!!!!!!!! lock=", "uisvr", "debug", "4"},
      {"refused POST /key/tap from another site's page", "sim", "error", nullptr},
      {"dot current 17 17 17", "glcd", "info", nullptr},
  };
  for (const auto &c : cases) {
    const json line = line_with(log, c.text);
    ASSERT_FALSE(line.is_null()) << "no line with " << c.text << " in " << log.dump();
    EXPECT_EQ(line["src"], c.src) << c.text;
    EXPECT_EQ(line["kind"], c.kind) << c.text;
    EXPECT_EQ(line.value("level", json()), c.level) << c.text;
  }
}

TEST(AutomationTest, TheStateHoldsTheKeysDownAndTheResetKeysHoldWhateverPressedThem) {
  Automation a(true);
  ASSERT_NO_FATAL_FAILURE(a.start());
  auto state = [&] { return json::parse(a.http->Get("/state")->body); };
  EXPECT_EQ(state()["keysDown"], json::array());
  EXPECT_EQ(state()["resetHold"], nullptr);
  ASSERT_EQ(a.post("/key/press?key=2"), 204);
  EXPECT_EQ(state()["keysDown"], json::array({0x52}));
  ASSERT_EQ(a.post("/key?code=3"), 204);  // the page's own route
  EXPECT_EQ(state()["keysDown"], json::array({0x52, 0x03}));
  EXPECT_EQ(state()["resetHold"], json({{"press", 1}, {"heldMs", 0}}));
  // On the manual clock the hold is the time the clock moved since.
  ASSERT_EQ(a.post("/clock/advance?ms=4000"), 200);
  ASSERT_EQ(a.post("/clock/advance?ms=2500"), 200);
  EXPECT_EQ(state()["resetHold"], json({{"press", 1}, {"heldMs", 6500}}));
  ASSERT_EQ(a.post("/key/release?key=reset"), 204);
  EXPECT_EQ(state()["resetHold"], nullptr);
  EXPECT_EQ(state()["keysDown"], json::array({0x52}));
  ASSERT_EQ(a.post("/key/press?key=reset"), 204);
  EXPECT_EQ(state()["resetHold"], json({{"press", 2}, {"heldMs", 0}}));
  ASSERT_EQ(a.post("/key/tap?key=2"), 204);  // a tap of a held key lets it go
  EXPECT_EQ(state()["keysDown"], json::array({0x03}));

  // A press that no server read holds nothing.
  kill(state()["pid"].get<pid_t>(), SIGKILL);
  ASSERT_FALSE(a.events->wait_state(0, [](const std::string &s) { return field(s, "server") == "stopped"; }).empty());
  EXPECT_EQ(state()["keysDown"], json::array({0x03})) << "a key still held on the keypad";
  EXPECT_EQ(a.post("/key/press?key=5"), 409);
  EXPECT_EQ(state()["keysDown"], json::array({0x03}));
}

// On the real clock the hold grows with the real time, times the clock's speed.
TEST(AutomationTest, TheResetKeysHoldOnTheRealClockCountsTheTerminalsTime) {
  Simulator sim({"--port", "0", "--headless", "--clock-speed", "50"});
  ASSERT_NO_FATAL_FAILURE(sim.started());
  EventStream events(sim.port);
  ASSERT_FALSE(events.wait_running(1).empty()) << sim.output();
  httplib::Client http("127.0.0.1", sim.port);
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_EQ(http.Post("/key/press?key=reset")->status, 204);
  json hold;
  for (const auto deadline = pressed + kTimeout; std::chrono::steady_clock::now() < deadline;) {
    hold = json::parse(http.Get("/state")->body)["resetHold"];
    if (hold.is_object() && hold["heldMs"].get<int64_t>() >= 1000) break;
    poll(nullptr, 0, 10);  // a bounded poll for the hold to grow
  }
  const auto real_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count();
  ASSERT_TRUE(hold.is_object() && hold["heldMs"].get<int64_t>() >= 1000) << hold.dump();
  // At most the real time since the press, times 50.
  EXPECT_LE(hold["heldMs"].get<int64_t>(), 50 * real_ms);
  EXPECT_EQ(hold["press"], 1);
}

}  // namespace
