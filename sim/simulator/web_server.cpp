#include "sim/simulator/web_server.h"

#include <httplib.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

#include "sim/simulator/automation.h"
#include "sim/simulator/http_util.h"
#include "sim/simulator/manual_clock.h"
#include "sim/simulator/temp_dir.h"
#include "sim/simulator/text.h"
#include "sim/simulator/web_assets.h"

namespace simulator {

namespace {

// A stream with nothing to say writes a comment this often, which is how a
// page that went away is found (its second write fails) and its place given
// back within a few seconds.
constexpr std::chrono::seconds keep_alive_comment_every{2};
constexpr size_t log_history = 400;  // lines a page gets when it connects
// Each open page holds a worker for its event stream as long as it is open;
// the other workers are kept for the page's files, keys and /state.
constexpr int max_event_streams = 8;
constexpr int spare_workers = 8;

FrontDoor::Limits front_limits() {
  FrontDoor::Limits limits;
  limits.max_body = max_body_for;
  return limits;
}

std::string lower(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The content types an HTML form can send without the page's script, so
// without the browser asking us first whether another site may.
bool is_form_type(const std::string &content_type) {
  std::string type = lower(content_type.substr(0, content_type.find(';')));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(0, 1);
  return type == "application/x-www-form-urlencoded" || type == "multipart/form-data" ||
         type == "text/plain";
}

bool changes_state(const std::string &method) { return method != "GET" && method != "HEAD"; }

// Gives back a stream's place when the stream ends.
class StreamSlot {
 public:
  explicit StreamSlot(std::atomic<int> &count) : count_(count) {}
  ~StreamSlot() { count_.fetch_sub(1); }
  StreamSlot(const StreamSlot &) = delete;
  StreamSlot &operator=(const StreamSlot &) = delete;

 private:
  std::atomic<int> &count_;
};

// One server-sent event; `data` has no newline.
void append_event(std::string *out, const char *name, const std::string &data) {
  *out += "event: ";
  *out += name;
  *out += "\ndata: ";
  *out += data;
  *out += "\n\n";
}

// Refuses a request to another Host than this address (so that no other web
// site reaches us through a visitor's browser), or whose body is announced
// too long or without its length; true when it was refused. Bodies are
// checked on their headers, before a byte of them is read.
bool refused_address_or_body(EventHub &hub, const std::string &port, const httplib::Request &req,
                             httplib::Response &res) {
  const std::string host = req.get_header_value("Host");
  if (host != "127.0.0.1" + port && host != "localhost" + port) {
    refuse(res, 403, "this simulator answers only to http://127.0.0.1" + port + "/");
    return true;
  }
  if (req.has_header("Transfer-Encoding")) {
    hub.error("sim", "refused " + req.method + " " + req.path + ": a body without its length");
    refuse(res, 411, "a request body must come with its Content-Length");
    return true;
  }
  const size_t limit = max_body_for(req.path);
  if (req.has_header("Content-Length") &&
      (req.get_header_value("Content-Length").size() > 9 ||
       strtoul(req.get_header_value("Content-Length").c_str(), nullptr, 10) > limit)) {
    hub.error("sim", "refused " + req.method + " " + req.path + ": a body of " +
                       printable(req.get_header_value("Content-Length")) + " bytes");
    refuse(res, 413, "a request body here has at most " + std::to_string(limit) + " bytes");
    return true;
  }
  return false;
}

// Refuses a request from another site's page, and one that changes
// something sent as a form; true when it was refused.
bool refused_cross_site(EventHub &hub, const std::string &port, const httplib::Request &req,
                        httplib::Response &res) {
  // A browser names the page a request comes from; only our own page may
  // press keys, restart the terminal or hold one of the places of the event
  // streams and the waiting requests (a GET too). Programs without an
  // Origin (curl, scripts) may, as they can reach the keypad anyway.
  const std::string origin = req.get_header_value("Origin");
  if (req.has_header("Origin") && origin != "http://127.0.0.1" + port &&
      origin != "http://localhost" + port) {
    hub.error("sim", "refused " + req.method + " " + req.path + " from another site's page (Origin " +
                       printable(origin) + ")");
    refuse(res, 403, "only the simulator's own page may do this, not one of " + origin);
    return true;
  }
  // A form sends these even where its browser names no Origin.
  if (changes_state(req.method) && req.has_header("Content-Type") &&
      is_form_type(req.get_header_value("Content-Type"))) {
    hub.error("sim", "refused " + req.method + " " + req.path + " sent as a form (" +
                       printable(req.get_header_value("Content-Type")) + ")");
    refuse(res, 415, "a form's content type is not taken here");
    return true;
  }
  return false;
}

// The checks before any route: true when the request was answered already.
bool refused_early(EventHub &hub, int listen_port, const httplib::Request &req, httplib::Response &res) {
  const std::string port = ":" + std::to_string(listen_port);
  return refused_address_or_body(hub, port, req, res) || refused_cross_site(hub, port, req, res);
}

// The page's own files, built in; "/" is index.html.
void serve_page_files(httplib::Server &server) {
  for (size_t i = 0; i < web_asset_count; ++i) {
    const WebAsset &asset = web_assets[i];
    auto serve = [&asset](const httplib::Request &, httplib::Response &res) {
      res.set_header("Cache-Control", "no-store");
      res.set_content(reinterpret_cast<const char *>(asset.data), asset.size, asset.content_type);
    };
    server.Get(asset.path, serve);
    if (strcmp(asset.path, "/index.html") == 0) server.Get("/", serve);
  }
}

// The server-sent events of one page, unless `streams` are at the most
// there may be: "hello", then the log lines, state and frames as they come,
// with a comment when there is nothing to say.
void open_event_stream(EventHub &hub, std::atomic<int> &streams, httplib::Response &res) {
  if (streams.fetch_add(1) >= max_event_streams) {
    streams.fetch_sub(1);
    hub.error("sim", "refused an event stream: " + std::to_string(max_event_streams) +
                       " are open, the most there may be");
    res.set_header("Retry-After", "5");
    refuse(res, 503,
           "at most " + std::to_string(max_event_streams) +
               " event streams at once (one for each open page); close a page and reload");
    return;
  }
  auto slot = std::make_shared<StreamSlot>(streams);
  auto cursor = std::make_shared<EventHub::Cursor>(hub.start_cursor(log_history));
  auto first = std::make_shared<bool>(true);
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream", [&hub, slot, cursor, first](size_t, httplib::DataSink &sink) {
        std::string out;
        if (*first) {
          out = "retry: 1000\n\n";
          append_event(&out, "hello", "{}");
          *first = false;
        }
        std::optional<EventHub::Update> up = hub.next(cursor.get(), keep_alive_comment_every);
        if (!up) return false;  // the simulator is stopping
        if (!up->lines.empty()) append_event(&out, "log", log_json(up->lines));
        if (up->state) append_event(&out, "state", state_json(*up->state));
        if (up->frame && !up->frame->empty())
          append_event(&out, "frame", base64(up->frame->data(), up->frame->size()));
        if (out.empty()) out = ": still here\n\n";  // finds pages that went away
        return sink.write(out.data(), out.size());
      });
}

// POST /key?code=N: one scan-code byte to the keypad.
void press_key(const WebServer::Handlers &handlers, const httplib::Request &req, httplib::Response &res,
               const httplib::ContentReader &reader) {
  if (!read_body(req, reader, max_body_bytes, nullptr)) return refuse(res, 413, "request body too long");
  const std::string text = req.get_param_value("code");
  char *end = nullptr;
  long code = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || code < 0 || code > 255)
    return refuse(res, 400, "code must be a scan code from 0 to 255, not \"" + printable(text) + "\"");
  if (handlers.key(static_cast<uint8_t>(code))) res.status = 204;
  else refuse(res, 409, "no server is reading the keypad");
}

}  // namespace

WebServer::WebServer(EventHub &hub, Handlers handlers)
    : hub_(hub), handlers_(std::move(handlers)), server_(std::make_unique<httplib::Server>()),
      front_(front_limits()) {
  // Its requests come read in full from the front door: a worker waits
  // only in the handlers that wait, each kind within its own limit.
  server_->new_task_queue = [] {
    return new httplib::ThreadPool(max_event_streams + max_waiting_requests + max_clock_waits + spare_workers);
  };
  // One request per connection: no idle connection holds a worker, and the
  // unread body of a refused request is never taken for the next request.
  server_->set_keep_alive_max_count(1);
  server_->set_keep_alive_timeout(2);
  server_->set_payload_max_length(max_png_body_bytes);
  server_->set_address_family(AF_UNIX);
  server_->set_socket_options([](int) {});
  routes();
}

WebServer::~WebServer() { stop(); }

// The page server on a Unix socket in a folder of its own (0700), the
// front door on the port.
bool WebServer::bind(int port, std::string *error) {
  const std::string dir = make_temp_dir("uisvr-sim-http", "the page server's socket", error);
  if (dir.empty()) return false;
  inner_dir_ = dir;
  inner_ = dir + "/http";
  if (!server_->bind_to_port(inner_, 80)) {
    *error = "cannot listen on " + inner_ + ": " + strerror(errno);
    return false;
  }
  if (!front_.bind(port, error)) return false;
  port_ = front_.port();
  return true;
}

void WebServer::start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  front_.start(inner_);
}

void WebServer::stop() {
  hub_.close();
  front_.stop();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  if (!inner_.empty()) unlink(inner_.c_str());
  if (!inner_dir_.empty()) rmdir(inner_dir_.c_str());
  inner_.clear();
  inner_dir_.clear();
}

void WebServer::routes() {
  server_->set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
    return refused_early(hub_, port_, req, res) ? httplib::Server::HandlerResponse::Handled
                                                : httplib::Server::HandlerResponse::Unhandled;
  });
  serve_page_files(*server_);
  server_->Get("/events", [this](const httplib::Request &, httplib::Response &res) {
    open_event_stream(hub_, streams_, res);
  });
  server_->Get("/frame", [this](const httplib::Request &, httplib::Response &res) {
    const PanelFrame frame = hub_.latest_frame();  // the bytes and their count together
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Count", std::to_string(frame.count));
    res.set_content(std::string(frame.bytes.begin(), frame.bytes.end()), "application/octet-stream");
  });
  server_->Get("/state", [this](const httplib::Request &, httplib::Response &res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(state_json(hub_.state()), "application/json");
  });
  server_->Post("/key", [this](const httplib::Request &req, httplib::Response &res,
                                const httplib::ContentReader &reader) {
    press_key(handlers_, req, res, reader);
  });
  server_->Post("/restart", [this](const httplib::Request &req, httplib::Response &res,
                                    const httplib::ContentReader &reader) {
    if (!read_body(req, reader, max_body_bytes, nullptr)) return refuse(res, 413, "request body too long");
    handlers_.restart();
    res.status = 204;
  });
  add_automation_routes(*server_, hub_, handlers_, waiting_);
}

}  // namespace simulator
