// What a line of the server's output is, for the page's log: the server's
// debug lines (its trace points and notices, and the traces it prints
// without a level) go behind a filter of their own, its failures in the
// error colour. The server's output comes as one stream (standard output
// and error merged), so a line is known by its text: a debug log line
// begins "[LEVEL] module:function:line: "; the other texts are the server's
// fixed ones.
#pragma once

#include <string>
#include <string_view>

namespace simulator {

// How the page shows a log line.
enum class LineKind { info, error, debug };

const char *line_kind_name(LineKind kind);  // "info", "error", "debug"

struct ServerLine {
  LineKind kind = LineKind::info;
  // "1" to "4" for a debug log line (1 failed system call, 2 allocation or
  // set-up, 3 trace, 4 notice), "trace" for a trace printed without a
  // level, "message" for any other text.
  std::string level;
};

// Levels 1 and 2 and the failure messages are errors; levels 3 and 4 and
// the traces are debug lines; everything else is an ordinary message.
ServerLine classify_server_line(std::string_view line);

}  // namespace simulator
