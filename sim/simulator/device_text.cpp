/*
 * Turns a panel request and its reply into one line of log text, and parses the server's volume
 * line. describe_panel() picks the wording by the kind of request and takes most numbers from
 * words(), so a short payload gives fewer numbers, not a read past its end. A failed reply adds
 * its error to the line, whatever the request was.
 */
#include "sim/simulator/device_text.h"

#include <array>
#include <charconv>
#include <cstring>

#include "sim/simulator/panel_look.h"
#include "sim/virtual_panel.h"

namespace simulator {

std::string words(const sim::Request &req, size_t n) {
  std::string out;
  // A word counts once its four bytes are there: a 10-byte payload asked for 4 words gives 2.
  for (size_t i = 0; i < n && 4 * (i + 1) <= req.payload.size(); ++i)
    out += (i ? " " : "") + std::to_string(req.word(i));
  return out;
}

std::string describe_panel(const sim::Request &req, const vdev_reply &reply, uint64_t frames) {
  std::string text;
  if (req.op == VDEV_OP_WRITE) {
    text = req.payload.size() == sim::panel_frame_bytes && reply.result >= 0
               ? "frame " + std::to_string(frames)
               : "write " + std::to_string(req.payload.size()) + " bytes";
  } else if (req.request == 161) {
    text = "area " + words(req, 4);
  } else if (req.request == 8) {
    text = "start line " + words(req, 1);
  } else if (req.request == 12) {
    text = "frame mode " + words(req, 1);
  } else if (req.request == panel_dot_current_request && req.payload.size() >= 12) {
    std::array<uint32_t, 3> levels{};
    for (size_t i = 0; i < 3; ++i) levels[i] = static_cast<uint32_t>(req.word(i));
    text = "dot current " + words(req, 3) +
           (levels == panel_bright_levels ? " (bright)" : levels == panel_dim_levels ? " (dim)" : "");
  } else if (req.request == panel_power_request && req.payload.size() >= 4) {
    text = req.word(0) ? "display on" : "display off";
  } else {
    text = "ioctl " + std::to_string(req.request) + " [" + words(req, 8) + "]";
  }
  if (reply.result < 0) text += std::string(" = -1 (") + strerror(reply.err) + ")";
  return text;
}

bool volume_state(std::string_view line, int *level) {
  constexpr std::string_view prefix = "vol state=";
  if (line.substr(0, prefix.size()) != prefix) return false;
  line.remove_prefix(prefix.size());
  int n = 0;
  auto [end, err] = std::from_chars(line.data(), line.data() + line.size(), n);
  // The number must reach the end of the line: "vol state=3" gives 3, but "vol state=3 x" is
  // refused, as is a number too large for an int. *level is untouched then.
  if (err != std::errc() || end != line.data() + line.size()) return false;
  *level = n < 0 ? -1 : n;
  return true;
}

}  // namespace simulator
