// uictl's command line: the options, the command and its arguments read
// from argv, and the readers of the arguments that the commands' parsers
// share.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/escape.h"
#include "client/uiclient.h"
#include "client/uictl.h"

namespace uictl {

// A payload argument: escapes decoded, or standard input for "-".
bool payload_arg(const std::string &arg, std::string *out, std::string *error) {
  if (arg == "-") {
    // At most one byte more than a frame carries: enough to tell that the
    // input is too long without reading all of it.
    out->clear();
    char buf[4096];
    while (out->size() <= UICLIENT_MAX_PAYLOAD) {
      const size_t want = std::min(sizeof(buf), UICLIENT_MAX_PAYLOAD + 1 - out->size());
      const ssize_t n = read(STDIN_FILENO, buf, want);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        *error = std::string("cannot read standard input: ") + strerror(errno);
        return false;
      }
      out->append(buf, static_cast<size_t>(n));
    }
    if (out->size() > UICLIENT_MAX_PAYLOAD) {
      *error = "standard input holds more than " + std::to_string(UICLIENT_MAX_PAYLOAD) +
               " bytes; a frame carries at most " + std::to_string(UICLIENT_MAX_PAYLOAD);
      return false;
    }
  } else {
    std::string why;
    if (uiclient_unescape(arg, out, &why) < 0) {
      *error = "bad payload: " + why;
      return false;
    }
  }
  if (out->size() > UICLIENT_MAX_PAYLOAD) {
    *error = "payload of " + std::to_string(out->size()) + " bytes; a frame carries at most " +
             std::to_string(UICLIENT_MAX_PAYLOAD);
    return false;
  }
  return true;
}

// A decimal integer from min to max, nothing else.
bool int_arg(const std::string &arg, long min, long max, long *out) {
  if (arg.empty() || arg.size() > 12) return false;
  char *end = nullptr;
  errno = 0;
  long v = strtol(arg.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

bool same_word(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

bool arg_count(const std::vector<std::string> &args, size_t min, size_t max, std::string *error) {
  if (args.size() < min) {
    *error = "missing argument";
    return false;
  }
  if (args.size() > max) {
    *error = "too many arguments (quote a payload with spaces)";
    return false;
  }
  return true;
}

int read_command_line(int argc, char **argv, CommandLine *out) {
  Request &req = out->req;
  const Command *&cmd = out->cmd;
  std::vector<std::string> &args = out->args;
  bool options_done = false;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    bool has_value = false;
    if (!options_done && a.rfind("--", 0) == 0 && a.size() > 2) {
      size_t eq = a.find('=');
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
        a.resize(eq);
        has_value = true;
      }
    }
    // The option's value: after '=', or the next argument.
    auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    const char *where = cmd ? cmd->name : nullptr;
    if (options_done || a == "-" || a.rfind("-", 0) != 0) {
      if (cmd == nullptr) {
        if (a == "help") {
          out->want_help = true;
          continue;
        }
        cmd = find_command(a);
        if (cmd == nullptr) return bad_usage(nullptr, "no command '" + a + "'");
      } else {
        args.push_back(a);
      }
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--help" || a == "-h") {
      out->want_help = true;
    } else if (a == "--socket") {
      if (!take_value() || value.empty()) return bad_usage(where, "--socket needs a path");
      req.socket = value;
    } else if (a == "--then-events") {
      req.then_events = true;
    } else if (a == "--timeout") {
      long ms = 0;
      if (!take_value() || !int_arg(value, 0, 86400000, &ms))
        return bad_usage(where, "--timeout needs a number of milliseconds");
      req.timeout_ms = static_cast<int>(ms);
    } else if (a == "--until") {
      if (!take_value() || (value != "K" && value != "I" && value != "C"))
        return bad_usage(where, "--until needs a packet type: K, I or C");
      req.until = value[0];
    } else if (a.size() > 1 && a[1] >= '0' && a[1] <= '9') {
      // A negative number: an argument, for the parser to judge.
      if (cmd == nullptr) return bad_usage(nullptr, "no command '" + a + "'");
      args.push_back(a);
    } else {
      return bad_usage(where, "unknown option " + a);
    }
  }
  return EXIT_DONE;
}

int check_options(const Command &cmd, const Request &req) {
  if (req.then_events && cmd.kind != KIND_SEND)
    return bad_usage(cmd.name, "--then-events follows a command that sends a screen or setting");
  if (req.until != 0 && !listens(cmd, req)) return bad_usage(cmd.name, "--until goes with events");
  if (req.timeout_ms >= 0 && !listens(cmd, req) && cmd.kind != KIND_GET)
    return bad_usage(cmd.name, "--timeout goes with get and events");
  return EXIT_DONE;
}

}  // namespace uictl
