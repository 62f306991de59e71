// The routes by which a program drives the simulator (docs/automation.md):
// keys by name, the panel as PNG or raw bytes, waiting for a frame or for a
// picture, the log, the FIFO's lines and the manual clock. They sit on the
// page's server, behind its address, Origin and body checks.
#pragma once

#include <atomic>

#include "sim/simulator/event_hub.h"
#include "sim/simulator/web_server.h"

namespace httplib {
class Server;
}

namespace simulator {

// Requests that wait (for a frame, a picture, a key held on the real clock)
// each hold a worker while they wait; beyond this many at once they are
// refused, so that the page and the other requests are always answered.
constexpr int max_waiting_requests = 4;

// POST /record/start and /record/stop (recording_routes.cpp).
void add_recording_routes(httplib::Server &server, const WebServer::Handlers &handlers);

void add_automation_routes(httplib::Server &server, EventHub &hub, const WebServer::Handlers &handlers,
                           std::atomic<int> &waiting);

}  // namespace simulator
