// Pieces the simulator's routes share: refusals with a reason, request
// bodies read within a limit, the size of body each route takes.
#pragma once

#include <cstddef>
#include <string>

namespace httplib {
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace simulator {

// Requests carry no body, or one of a few bytes; a PNG to wait for may be
// larger.
constexpr size_t max_body_bytes = 1024;
constexpr size_t max_png_body_bytes = 256 * 1024;

// The largest body the route of `path` takes.
size_t max_body_for(const std::string &path);

// A plain-text answer "uisvr-sim: WHY" with the status.
void refuse(httplib::Response &res, int status, const std::string &why);

// Reads the body announced by its Content-Length (checked against
// max_body_for before this) into *body, which may be null to drop it; a
// request without one has none. False when it is longer than `limit`.
bool read_body(const httplib::Request &req, const httplib::ContentReader &reader, size_t limit,
               std::string *body);

}  // namespace simulator
