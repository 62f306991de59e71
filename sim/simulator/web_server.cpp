#include "sim/simulator/web_server.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>

#include "sim/simulator/text.h"
#include "sim/simulator/web_assets.h"

namespace simulator {

namespace {

constexpr std::chrono::seconds keep_alive_comment_every{10};
constexpr size_t log_history = 400;  // lines a page gets when it connects

std::string log_json(const std::vector<LogLine> &lines) {
  std::string out = "[";
  for (const LogLine &l : lines) {
    if (out.size() > 1) out += ',';
    out += "{\"id\":" + std::to_string(l.id) + ",\"ms\":" + std::to_string(l.ms) +
           ",\"src\":" + json_string(l.source) + ",\"text\":" + json_string(l.text) + "}";
  }
  return out + "]";
}

// One server-sent event; `data` has no newline.
void append_event(std::string *out, const char *name, const std::string &data) {
  *out += "event: ";
  *out += name;
  *out += "\ndata: ";
  *out += data;
  *out += "\n\n";
}

}  // namespace

WebServer::WebServer(EventHub &hub, Handlers handlers)
    : hub_(hub), handlers_(std::move(handlers)), server_(std::make_unique<httplib::Server>()) {
  // Each open page holds one worker for its event stream.
  server_->new_task_queue = [] { return new httplib::ThreadPool(12); };
  // Idle connections are dropped soon, so that stopping never waits long.
  server_->set_keep_alive_timeout(2);
  // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, with which a
  // second simulator would share the port instead of being told it is taken.
  server_->set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  routes();
}

WebServer::~WebServer() { stop(); }

bool WebServer::bind(int port, std::string *error) {
  errno = 0;
  bool ok = false;
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    ok = port_ > 0;
  } else {
    ok = server_->bind_to_port("127.0.0.1", port);
    if (ok) port_ = port;
  }
  if (!ok && error != nullptr) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
             (errno != 0 ? strerror(errno) : "the address is not available");
    if (errno == EADDRINUSE) *error += " (another simulator? choose another --port)";
  }
  return ok;
}

void WebServer::start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void WebServer::stop() {
  hub_.close();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

void WebServer::routes() {
  server_->set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
    const std::string host = req.get_header_value("Host");
    const std::string port = ":" + std::to_string(port_);
    if (host == "127.0.0.1" + port || host == "localhost" + port)
      return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("uisvr-sim answers only to http://127.0.0.1" + port + "/\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });

  for (size_t i = 0; i < web_asset_count; ++i) {
    const WebAsset &asset = web_assets[i];
    auto serve = [&asset](const httplib::Request &, httplib::Response &res) {
      res.set_header("Cache-Control", "no-store");
      res.set_content(reinterpret_cast<const char *>(asset.data), asset.size, asset.content_type);
    };
    server_->Get(asset.path, serve);
    if (strcmp(asset.path, "/index.html") == 0) server_->Get("/", serve);
  }

  server_->Get("/events", [this](const httplib::Request &, httplib::Response &res) {
    auto cursor = std::make_shared<EventHub::Cursor>(hub_.start_cursor(log_history));
    auto first = std::make_shared<bool>(true);
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream", [this, cursor, first](size_t, httplib::DataSink &sink) {
          std::string out;
          if (*first) {
            out = "retry: 1000\n\n";
            append_event(&out, "hello", "{}");
            *first = false;
          }
          std::optional<EventHub::Update> up = hub_.next(cursor.get(), keep_alive_comment_every);
          if (!up) return false;  // the simulator is stopping
          if (!up->lines.empty()) append_event(&out, "log", log_json(up->lines));
          if (up->state) append_event(&out, "state", state_json(*up->state));
          if (up->frame && !up->frame->empty())
            append_event(&out, "frame", base64(up->frame->data(), up->frame->size()));
          if (out.empty()) out = ": still here\n\n";  // finds pages that went away
          return sink.write(out.data(), out.size());
        });
  });

  server_->Get("/frame", [this](const httplib::Request &, httplib::Response &res) {
    std::vector<uint8_t> frame = hub_.frame();
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Count", std::to_string(hub_.state().frames));
    res.set_content(std::string(frame.begin(), frame.end()), "application/octet-stream");
  });

  server_->Get("/state", [this](const httplib::Request &, httplib::Response &res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(state_json(hub_.state()), "application/json");
  });

  server_->Post("/key", [this](const httplib::Request &req, httplib::Response &res) {
    const std::string text = req.get_param_value("code");
    char *end = nullptr;
    long code = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || code < 0 || code > 255) {
      res.status = 400;
      res.set_content("code must be a scan code from 0 to 255\n", "text/plain");
      return;
    }
    if (handlers_.key(static_cast<uint8_t>(code))) {
      res.status = 204;
    } else {
      res.status = 409;
      res.set_content("no server is reading the keypad\n", "text/plain");
    }
  });

  server_->Post("/restart", [this](const httplib::Request &, httplib::Response &res) {
    handlers_.restart();
    res.status = 204;
  });
}

}  // namespace simulator
