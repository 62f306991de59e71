#include "sim/simulator/server_line.h"

#include <algorithm>
#include <cctype>

namespace simulator {

namespace {

bool starts(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool ends(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool has_ignoring_case(std::string_view text, std::string_view word) {
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), word.begin(), word.end(), same) != text.end();
}

// The level of "[N] module:function:line: text", or 0.
int debug_log_level(std::string_view line) {
  if (line.size() < 4 || line[0] != '[' || line[2] != ']' || line[3] != ' ') return 0;
  return line[1] >= '1' && line[1] <= '4' ? line[1] - '0' : 0;
}

// The traces the server prints as they stand: the frame trace
// ("MODULE:FUNCTION:LINE: sync fb"), the text screen's rows and writes, the
// keys it reads, the reset key's times, the Fcn modifier, the typed text and
// the multi-tap state, the volume box.
bool is_trace(std::string_view line) {
  return ends(line, ": sync fb") || (starts(line, "row ") && has(line, ": line ")) ||
         starts(line, "key event 0x") || (starts(line, "text ") && has(line, ", pos ")) ||
         starts(line, "tv1.tv_sec ") || starts(line, "tv2.tv_sec ") || starts(line, "hld_start ") ||
         line == "fcn pressed" || line == "fcn pressed timeout" || has(line, "(): show vol icon") ||
         has(line, ": stext=") || starts(line, "key='") || starts(line, "vol state=") ||
         starts(line, " Filter the # in dial");
}

// The server's failure messages: a failed call or device, memory, a damaged
// registry, a setting it refused.
bool is_failure(std::string_view line) {
  for (std::string_view word : {"fail", "error"})
    if (has_ignoring_case(line, word)) return true;
  for (std::string_view part : {"cannot ", "not a FIFO", "no memory", "out of memory", "damaged", "overflow",
                                "bad length", "bad buffer size", "no data named", "no reply within",
                                "closed by the device", "is not a factor"})
    if (has(line, part)) return true;
  return starts(line, "ioctl ");
}

}  // namespace

const char *line_kind_name(LineKind kind) {
  switch (kind) {
    case LineKind::info: return "info";
    case LineKind::error: return "error";
    case LineKind::debug: return "debug";
  }
  return "info";
}

ServerLine classify_server_line(std::string_view line) {
  if (const int level = debug_log_level(line)) {
    return {level <= 2 ? LineKind::error : LineKind::debug, std::string(1, static_cast<char>('0' + level))};
  }
  if (is_trace(line)) return {LineKind::debug, "trace"};
  return {is_failure(line) ? LineKind::error : LineKind::info, "message"};
}

}  // namespace simulator
