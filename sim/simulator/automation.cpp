#include "sim/simulator/automation.h"

#include <httplib.h>

#include <chrono>

#include "sim/simulator/http_util.h"
#include "sim/simulator/keys.h"
#include "sim/simulator/panel_look.h"
#include "sim/simulator/panel_png.h"
#include "sim/simulator/text.h"
#include "sim/virtual_keypad.h"
#include "sim/virtual_panel.h"

namespace simulator {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;
using Reader = httplib::ContentReader;

constexpr int64_t default_wait_ms = 10000;
constexpr int64_t max_wait_ms = 120000;
constexpr int64_t max_real_hold_ms = 600000;
constexpr int64_t max_clock_step_ms = 86400000;  // what the server takes in one request
constexpr int64_t max_taps = 100;
// How long the clock waits for the server to connect and to answer.
constexpr std::chrono::milliseconds clock_wait{30000};

// Holds one of the places for a waiting request, or none when all are taken.
class WaitSlot {
 public:
  explicit WaitSlot(std::atomic<int> &count) : count_(count) {
    taken_ = count_.fetch_add(1) < max_waiting_requests;
    if (!taken_) count_.fetch_sub(1);
  }
  ~WaitSlot() {
    if (taken_) count_.fetch_sub(1);
  }
  WaitSlot(const WaitSlot &) = delete;
  WaitSlot &operator=(const WaitSlot &) = delete;
  bool taken() const { return taken_; }

 private:
  std::atomic<int> &count_;
  bool taken_ = false;
};

bool refuse_busy(const WaitSlot &slot, EventHub &hub, const Request &req, Response &res) {
  if (slot.taken()) return false;
  hub.error("sim", "refused " + req.path + ": " + std::to_string(max_waiting_requests) + " requests wait already");
  res.set_header("Retry-After", "1");
  refuse(res, 503, "at most " + std::to_string(max_waiting_requests) + " requests may wait at once");
  return true;
}

// The number parameter `name`, or `fallback` when it is absent; false after
// answering 400 when it is not a whole number from min to max.
bool number_param(const Request &req, Response &res, const char *name, int64_t min, int64_t max,
                  int64_t fallback, int64_t *out) {
  if (!req.has_param(name)) {
    *out = fallback;
    return true;
  }
  if (parse_number(req.get_param_value(name), min, max, out) == 0) return true;
  refuse(res, 400, std::string(name) + " must be a whole number from " + std::to_string(min) + " to " +
                       std::to_string(max) + ", not \"" + printable(req.get_param_value(name)) + "\"");
  return false;
}

std::string key_list() {
  std::string names;
  for (const sim::KeyName &k : sim::key_names()) names += (names.empty() ? "" : " ") + std::string(k.name);
  return names;
}

// The press code of key= or code=; false after answering 400.
bool key_param(const Request &req, Response &res, uint8_t *code) {
  const std::string name = req.get_param_value("key"), number = req.get_param_value("code");
  if (req.has_param("key") == req.has_param("code")) {
    refuse(res, 400, "name the key with key=NAME or code=N (one of the two)");
    return false;
  }
  if (parse_key(name, number, code) == 0) return true;
  if (req.has_param("key"))
    refuse(res, 400, "no key \"" + printable(name) + "\"; the keys: " + key_list());
  else
    refuse(res, 400, "code must be a press scan code, 0 to 127 or 0x00 to 0x7f, not \"" + printable(number) + "\"");
  return false;
}

// Sends the scan-code bytes in order; false after answering 409 when the
// keypad has no reader.
bool send_codes(const WebServer::Handlers &h, Response &res, std::initializer_list<uint8_t> codes) {
  for (uint8_t c : codes)
    if (!h.key(c)) {
      refuse(res, 409, "no server is reading the keypad");
      return false;
    }
  return true;
}

uint8_t release_of(uint8_t code) { return static_cast<uint8_t>(code | sim::key_release_bit); }

// On the manual clock, waits until the server has taken the last `bytes`
// key bytes sent: its loop reads one key byte in each turn while any wait
// and answers a clock request in a turn too, so after bytes + 1 requests
// that advance nothing every byte was read and handled (and the frames it
// caused were sent). On the real clock it returns at once. False after
// answering 503 when the clock did not answer.
bool settle(const WebServer::Handlers &h, Response &res, int64_t bytes) {
  if (!h.advance_clock) return true;
  std::string error;
  for (int64_t i = 0; i <= bytes; ++i)
    if (h.advance_clock(0, &error) < 0) {
      refuse(res, 503, error);
      return false;
    }
  return true;
}

// Press, hold `ms` of the terminal's clock, release; on the manual clock
// the hold starts once the server has taken the press.
// On the real clock the wait ends early when the simulator stops.
void hold_key(EventHub &hub, const WebServer::Handlers &h, uint8_t code, int64_t ms, Response &res) {
  if (!send_codes(h, res, {code})) return;
  std::string error;
  if (h.advance_clock) {
    if (!settle(h, res, 1)) return (void)h.key(release_of(code));
    if (h.advance_clock(ms, &error) < 0) {
      h.key(release_of(code));
      return refuse(res, 503, error);
    }
  } else {
    hub.sleep_unless_closed(std::chrono::milliseconds(ms / std::max(1, h.clock_speed)));
  }
  if (send_codes(h, res, {release_of(code)}) && settle(h, res, 1)) res.status = 204;
}

void add_key_routes(httplib::Server &server, EventHub &hub, const WebServer::Handlers &h,
                    std::atomic<int> &waiting) {
  auto key_route = [&server](const char *path, auto act) {
    server.Post(path, [act](const Request &req, Response &res, const Reader &reader) {
      uint8_t code = 0;
      if (!read_body(req, reader, max_body_bytes, nullptr)) return refuse(res, 413, "request body too long");
      if (key_param(req, res, &code)) act(req, res, code);
    });
  };
  key_route("/key/press", [&h](const Request &, Response &res, uint8_t code) {
    if (send_codes(h, res, {code}) && settle(h, res, 1)) res.status = 204;
  });
  key_route("/key/release", [&h](const Request &, Response &res, uint8_t code) {
    if (send_codes(h, res, {release_of(code)}) && settle(h, res, 1)) res.status = 204;
  });
  key_route("/key/tap", [&h](const Request &req, Response &res, uint8_t code) {
    int64_t count = 0;
    if (!number_param(req, res, "count", 1, max_taps, 1, &count)) return;
    for (int64_t i = 0; i < count; ++i)
      if (!send_codes(h, res, {code, release_of(code)})) return;
    if (settle(h, res, 2 * count)) res.status = 204;
  });
  key_route("/key/hold", [&h, &hub, &waiting](const Request &req, Response &res, uint8_t code) {
    int64_t ms = 0;
    if (!req.has_param("ms")) return refuse(res, 400, "give the time to hold as ms=N");
    if (!number_param(req, res, "ms", 0, h.advance_clock ? max_clock_step_ms : max_real_hold_ms, 0, &ms))
      return;
    WaitSlot slot(waiting);
    if (!refuse_busy(slot, hub, req, res)) hold_key(hub, h, code, ms, res);
  });
}

// The frame as the panel shows it: black before the first.
std::vector<uint8_t> shown(const PanelFrame &f) {
  return f.bytes.empty() ? std::vector<uint8_t>(sim::panel_frame_bytes) : f.bytes;
}

void send_png(Response &res, const PanelFrame &f, int percent = 100) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Frame-Count", std::to_string(f.count));
  res.set_content(frame_png(shown(f), percent), "image/png");
}

// GET /panel.png[?look=1]: the frame as the server drew it, or with look=1
// as a person sees the glass (dim, or black when off); X-Panel-Look says
// which the panel is.
void panel_png(EventHub &hub, const Request &req, Response &res) {
  int64_t look = 0;
  if (!number_param(req, res, "look", 0, 1, 0, &look)) return;
  const std::string mode = hub.state().panel;
  res.set_header("X-Panel-Look", mode);
  send_png(res, hub.latest_frame(), look ? seen_percent(mode) : 100);
}

bool is_png_type(const std::string &content_type) {
  std::string type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  for (char &c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type == "image/png";
}

// POST /frame/wait: until the panel shows the PNG of the body.
void wait_for_picture(EventHub &hub, std::atomic<int> &waiting, const Request &req, Response &res,
                      const Reader &reader) {
  if (!is_png_type(req.get_header_value("Content-Type")))
    return refuse(res, 415, "the body must be a PNG, sent as Content-Type: image/png");
  std::string body;
  if (!read_body(req, reader, max_png_body_bytes, &body)) return refuse(res, 413, "the PNG is too large");
  int64_t timeout = 0;
  if (!number_param(req, res, "timeout", 0, max_wait_ms, default_wait_ms, &timeout)) return;
  std::vector<uint8_t> want;
  std::string error;
  if (!png_to_frame(body, &want, &error)) return refuse(res, 400, error);
  WaitSlot slot(waiting);
  if (refuse_busy(slot, hub, req, res)) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  for (std::optional<PanelFrame> f = hub.latest_frame(); f; f = hub.wait_frame(f->count, deadline)) {
    if (same_picture(shown(*f), want)) {
      res.set_header("X-Frame-Count", std::to_string(f->count));
      res.status = 200;
      res.set_content("the panel shows the picture\n", "text/plain");
      return;
    }
  }
  res.set_header("X-Frame-Count", std::to_string(hub.latest_frame().count));
  refuse(res, 504, "the panel did not show the picture within " + std::to_string(timeout) + " ms");
}

void add_frame_routes(httplib::Server &server, EventHub &hub, std::atomic<int> &waiting) {
  server.Get("/panel.png", [&hub](const Request &req, Response &res) { panel_png(hub, req, res); });
  server.Get("/panel.raw", [&hub](const Request &, Response &res) {
    const PanelFrame f = hub.latest_frame();
    const std::vector<uint8_t> bytes = shown(f);
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Count", std::to_string(f.count));
    res.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
  });
  server.Get("/frame/next", [&hub, &waiting](const Request &req, Response &res) {
    int64_t after = 0, timeout = 0;
    if (!number_param(req, res, "after", 0, INT64_MAX / 2, static_cast<int64_t>(hub.latest_frame().count), &after) ||
        !number_param(req, res, "timeout", 0, max_wait_ms, default_wait_ms, &timeout))
      return;
    WaitSlot slot(waiting);
    if (refuse_busy(slot, hub, req, res)) return;
    std::optional<PanelFrame> f = hub.wait_frame(
        static_cast<uint64_t>(after), std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout));
    if (f) return send_png(res, *f);
    res.set_header("X-Frame-Count", std::to_string(hub.latest_frame().count));
    refuse(res, 504, "no frame after " + std::to_string(after) + " within " + std::to_string(timeout) + " ms");
  });
  server.Post("/frame/wait", [&hub, &waiting](const Request &req, Response &res, const Reader &reader) {
    wait_for_picture(hub, waiting, req, res, reader);
  });
}

void add_record_routes(httplib::Server &server, EventHub &hub) {
  server.Get("/log", [&hub](const Request &req, Response &res) {
    int64_t after = 0;
    if (!number_param(req, res, "after", 0, INT64_MAX / 2, 0, &after)) return;
    res.set_header("Cache-Control", "no-store");
    res.set_content(log_json(hub.log_after(static_cast<uint64_t>(after))), "application/json");
  });
  server.Get("/svcctl", [&hub](const Request &, Response &res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(strings_json(hub.svcctl_lines()), "application/json");
  });
}

void add_clock_routes(httplib::Server &server, const WebServer::Handlers &h) {
  server.Post("/clock/advance", [&h](const Request &req, Response &res, const Reader &reader) {
    if (!read_body(req, reader, max_body_bytes, nullptr)) return refuse(res, 413, "request body too long");
    if (!h.advance_clock) return refuse(res, 409, "the clock is real: start uisvr-sim with --manual-clock");
    int64_t ms = 0;
    if (!req.has_param("ms")) return refuse(res, 400, "give the time to advance as ms=N");
    if (!number_param(req, res, "ms", 0, max_clock_step_ms, 0, &ms)) return;
    std::string error;
    const int64_t now = h.advance_clock(ms, &error);
    if (now < 0) return refuse(res, 503, error);
    res.set_header("Cache-Control", "no-store");
    res.set_content(clock_json(now), "application/json");
  });
}

}  // namespace

void add_automation_routes(httplib::Server &server, EventHub &hub, const WebServer::Handlers &handlers,
                           std::atomic<int> &waiting) {
  add_key_routes(server, hub, handlers, waiting);
  add_frame_routes(server, hub, waiting);
  add_record_routes(server, hub);
  add_clock_routes(server, handlers);
  add_recording_routes(server, handlers);
}

}  // namespace simulator
