// POST /record/start and /record/stop (docs/automation.md).
#include <httplib.h>

#include "sim/simulator/automation.h"
#include "sim/simulator/http_util.h"

namespace simulator {

// Registers the two POST routes that begin and end a recording, each reading the request body
// within its limit before it calls a handler. The handlers are captured by reference, so `h` must
// outlive the server's use of these routes.
void add_recording_routes(httplib::Server &server, const WebServer::Handlers &h) {
  using Request = httplib::Request;
  using Response = httplib::Response;
  server.Post("/record/start", [&h](const Request &req, Response &res, const httplib::ContentReader &reader) {
    if (!read_body(req, reader, max_body_bytes, nullptr)) return refuse(res, 413, "request body too long");
    if (!h.record_start)
      return refuse(res, 409, "the clock is real: a recording needs uisvr-sim --manual-clock (or --record FILE)");
    std::string message;
    // Blocks this request until the terminal has restarted or the wait runs out; the status is
    // 200, 409 when a recording already runs, or 503 on timeout.
    const int status = h.record_start(&message);
    if (status != 200) return refuse(res, status, message);
    res.set_content(message + "\n", "text/plain");
  });
  server.Post("/record/stop", [&h](const Request &req, Response &res, const httplib::ContentReader &reader) {
    if (!read_body(req, reader, max_body_bytes, nullptr)) return refuse(res, 413, "request body too long");
    std::string bytes, error;
    if (!h.record_stop) return refuse(res, 409, "no recording runs: the clock is real");
    // Stopping ends the recording, so a second stop gets 409 and not the same bytes again.
    if (!h.record_stop(&bytes, &error)) return refuse(res, 409, error);
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Disposition", "attachment; filename=\"session.uirec\"");
    res.set_content(bytes, "application/octet-stream");
  });
}

}  // namespace simulator
