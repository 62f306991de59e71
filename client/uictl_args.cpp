// uictl's command words: the options, the commands and their arguments read
// from argv or from a script line, each command judged by its parser, and
// the readers of the arguments that the commands' parsers share.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "client/escape.h"
#include <uisvr/uiclient.h>
#include "client/uictl.h"

namespace uictl {

namespace {

bool stdin_is_script = false;  // -f -: standard input holds the commands

// The "-" payloads of a script file, read in its first reading and given
// again in its second. Only those that read something are kept: once
// standard input has ended, every later one reads nothing.
struct stdin_payloads {
  bool replay = false;
  size_t taken = 0;  // "-" payloads read (or given again) so far
  size_t given = 0;  // entries of `read` given again so far
  std::vector<std::pair<size_t, std::string>> read;  // by number, those not empty
} payloads;

}  // namespace

void stdin_holds_script() { stdin_is_script = true; }

void replay_stdin_payloads() {
  payloads.replay = true;
  payloads.taken = 0;
  payloads.given = 0;
}

// A payload argument: escapes decoded, or standard input for "-".
bool payload_arg(const std::string &arg, std::string *out, std::string *error) {
  if (arg == "-" && stdin_is_script) {
    *error = "\"-\" reads standard input, which holds the commands here (-f -)";
    return false;
  }
  if (arg == "-" && payloads.replay) {
    const size_t number = payloads.taken++;
    out->clear();
    if (payloads.given < payloads.read.size() && payloads.read[payloads.given].first == number)
      *out = payloads.read[payloads.given++].second;
  } else if (arg == "-") {
    // At most one byte more than a frame carries: enough to tell that the
    // input is too long without reading all of it.
    const size_t number = payloads.taken++;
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
    if (!out->empty()) payloads.read.emplace_back(number, *out);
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

namespace {

// Where the words come from: the command line takes the session's options
// too (--socket, -f, --help), a script line only commands.
struct WordReader {
  const std::vector<std::string> &words;
  std::string where;         // "FILE:LINE: " or empty
  Session *session;          // null for a script line
  std::vector<Step> *steps;  // where each judged command goes
  Step cur;
  bool options_done = false;
  size_t i = 0;
};

// The options that do not go with the command: EXIT_DONE, or EXIT_USAGE
// after the message.
int check_options(const Command &cmd, const Request &req, const std::string &where) {
  if (req.then_events && cmd.kind != KIND_SEND)
    return bad_usage(where, cmd.name, "--then-events follows a command that sends a screen or setting");
  if (req.until != 0 && !listens(cmd, req)) return bad_usage(where, cmd.name, "--until goes with events");
  if (req.count >= 0 && !listens(cmd, req)) return bad_usage(where, cmd.name, "--count goes with events");
  if (req.timeout_ms >= 0 && !listens(cmd, req) && cmd.kind != KIND_GET)
    return bad_usage(where, cmd.name, "--timeout goes with get and events");
  return EXIT_DONE;
}

// The judged command appended; a step with options and no command is bad.
int finish_step(WordReader *r) {
  Step &s = r->cur;
  if (s.cmd == nullptr) {
    if (s.args.empty() && !s.req.then_events && s.req.timeout_ms < 0 && s.req.until == 0 &&
        s.req.count < 0)
      return EXIT_DONE;  // nothing at all: "uictl", a blank, "-- --"
    return bad_usage(r->where, nullptr, "options without a command");
  }
  if (const int status = check_options(*s.cmd, s.req, r->where); status != EXIT_DONE) return status;
  std::string error;
  if (!s.cmd->parse(*s.cmd, s.args, &s.send, &error)) return bad_usage(r->where, s.cmd->name, error);
  s.where = r->where;
  r->steps->push_back(std::move(s));
  r->cur = Step{};
  r->options_done = false;
  return EXIT_DONE;
}

// A word that is not an option: the command's name, or an argument.
int take_word(WordReader *r, const std::string &a) {
  Step &s = r->cur;
  if (s.cmd != nullptr) {
    s.args.push_back(a);
    return EXIT_DONE;
  }
  if (a == "help" && r->session != nullptr && r->steps->empty()) {
    r->session->want_help = true;
    return EXIT_DONE;
  }
  s.cmd = find_command(a);
  if (s.cmd == nullptr) return bad_usage(r->where, nullptr, "no command '" + a + "'");
  return EXIT_DONE;
}

// The options of the session as a whole: only on the command line.
// 1 when `a` was one of them, 0 when not, or the exit status of a bad one.
int session_option(WordReader *r, const std::string &a, const std::string *inline_value) {
  Session *ses = r->session;
  const char *where = r->cur.cmd ? r->cur.cmd->name : nullptr;
  const bool is_session = a == "--help" || a == "-h" || a == "--socket" || a == "-f";
  if (!is_session) return 0;
  if (ses == nullptr) return -bad_usage(r->where, where, a + " goes on uictl's command line, not in a script");
  if (a == "--help" || a == "-h") {
    ses->want_help = true;
    return 1;
  }
  std::string value;
  if (inline_value != nullptr) {
    value = *inline_value;
  } else if (r->i + 1 < r->words.size()) {
    value = r->words[++r->i];
  }
  if (value.empty()) return -bad_usage(r->where, where, a + (a == "-f" ? " needs a file (or -)" : " needs a path"));
  if (a == "--socket") {
    if (!ses->socket.empty() && ses->socket != value) return -bad_usage(r->where, where, "two different --socket paths");
    ses->socket = value;
  } else {
    if (ses->source != SOURCE_ARGS) return -bad_usage(r->where, where, "-f given twice");
    ses->source = value == "-" ? SOURCE_STDIN : SOURCE_FILE;
    ses->script = value;
  }
  return 1;
}

// The options of one command.
int command_option(WordReader *r, const std::string &a, const std::string *inline_value) {
  Request &req = r->cur.req;
  const char *where = r->cur.cmd ? r->cur.cmd->name : nullptr;
  std::string value;
  auto take_value = [&]() -> bool {
    if (inline_value != nullptr) {
      value = *inline_value;
      return true;
    }
    if (r->i + 1 >= r->words.size()) return false;
    value = r->words[++r->i];
    return true;
  };
  long n = 0;
  if (a == "--then-events") {
    req.then_events = true;
  } else if (a == "--timeout") {
    if (!take_value() || !int_arg(value, 0, 86400000, &n))
      return bad_usage(r->where, where, "--timeout needs a number of milliseconds");
    req.timeout_ms = static_cast<int>(n);
  } else if (a == "--until") {
    if (!take_value() || (value != "K" && value != "I" && value != "C"))
      return bad_usage(r->where, where, "--until needs a packet type: K, I or C");
    req.until = value[0];
  } else if (a == "--count") {
    if (!take_value() || !int_arg(value, 1, 0x7fffffff, &n))
      return bad_usage(r->where, where, "--count needs a number of packets, 1 or more");
    req.count = n;
  } else if (a.size() > 1 && a[1] >= '0' && a[1] <= '9') {
    // A negative number: an argument, for the parser to judge.
    return take_word(r, a);
  } else {
    return bad_usage(r->where, where, "unknown option " + a);
  }
  return EXIT_DONE;
}

// One word at r->i (an option may take the next one too).
int read_word(WordReader *r) {
  const std::string &word = r->words[r->i];
  if (word == "--") {
    // "--" before a command's name starts the next command; any other
    // ends the options, for an argument that starts with a dash.
    const bool next_is_command = r->i + 1 < r->words.size() && find_command(r->words[r->i + 1]) != nullptr;
    if (next_is_command) return finish_step(r);
    r->options_done = true;
    return EXIT_DONE;
  }
  if (r->options_done || word == "-" || word.rfind("-", 0) != 0) return take_word(r, word);
  std::string a = word, value;
  const std::string *inline_value = nullptr;
  if (a.rfind("--", 0) == 0) {
    const size_t eq = a.find('=');
    if (eq != std::string::npos) {
      value = a.substr(eq + 1);
      a.resize(eq);
      inline_value = &value;
    }
  }
  const int s = session_option(r, a, inline_value);
  if (s < 0) return -s;
  if (s == 1) return EXIT_DONE;
  return command_option(r, a, inline_value);
}

int read_words(WordReader *r) {
  for (; r->i < r->words.size(); ++r->i) {
    if (const int status = read_word(r); status != EXIT_DONE) return status;
    if (r->session != nullptr && r->session->want_help) {
      // Help needs no judged arguments: only the command it is about.
      if (r->cur.cmd == nullptr && r->i + 1 < r->words.size()) {
        r->session->help_cmd = find_command(r->words[r->i + 1]);
        if (r->session->help_cmd == nullptr && r->words[r->i + 1].rfind("-", 0) != 0)
          return bad_usage("", nullptr, "no command '" + r->words[r->i + 1] + "'");
      } else {
        r->session->help_cmd = r->cur.cmd;
      }
      return EXIT_DONE;
    }
  }
  return finish_step(r);
}

}  // namespace

int read_command_line(int argc, char **argv, Session *out) {
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  WordReader r{words, "", out, &out->steps, {}, false, 0};
  if (const int status = read_words(&r); status != EXIT_DONE) return status;
  if (out->want_help) return EXIT_DONE;
  if (out->source != SOURCE_ARGS && !out->steps.empty())
    return bad_usage("", out->steps[0].cmd->name,
                     "with -f the commands come from the script: none goes beside it");
  return check_hold_last(out->steps);
}

int read_script_words(const std::vector<std::string> &words, const std::string &where,
                      std::vector<Step> *steps) {
  WordReader r{words, where, nullptr, steps, {}, false, 0};
  return read_words(&r);
}

int check_hold_last(const std::vector<Step> &steps) {
  for (size_t i = 0; i + 1 < steps.size(); ++i)
    if (steps[i].cmd->kind == KIND_HOLD)
      return bad_usage(steps[i + 1].where, steps[i + 1].cmd->name,
                       "hold ends the session: no command may follow it");
  return EXIT_DONE;
}

}  // namespace uictl
