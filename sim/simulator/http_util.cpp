/*
 * Gives the routes one body limit per path, a reader that stops once the streamed bytes pass it,
 * and plain-text refusals.
 */
#include "sim/simulator/http_util.h"

#include <httplib.h>

namespace simulator {

size_t max_body_for(const std::string &path) {
  return path == "/frame/wait" ? max_png_body_bytes : max_body_bytes;
}

void refuse(httplib::Response &res, int status, const std::string &why) {
  res.status = status;
  res.set_content("uisvr-sim: " + why + "\n", "text/plain");
}

bool read_body(const httplib::Request &req, const httplib::ContentReader &reader, size_t limit,
               std::string *body) {
  if (!req.has_header("Content-Length")) return true;
  size_t got = 0;
  return reader([&](const char *data, size_t n) {
    got += n;
    // Checked before the append, so *body never gains more than `limit` bytes; chunks already
    // taken stay in it on failure.
    if (got > limit) return false;
    if (body != nullptr) body->append(data, n);
    return true;
  });
}

}  // namespace simulator
