// uictl: the server's commands from a shell, one command per run, and the
// event packets printed as they arrive.
//
//   uictl [--socket PATH] COMMAND [ARG...] [--then-events [--until TYPE] [--timeout MS]]
//
// Payload arguments take C-style escapes (client/escape.h), or "-" for the
// bytes of standard input as they are. `uictl --help` lists the commands,
// `uictl help COMMAND` explains one. Exit status: 0 done, 1 the server could
// not be reached or failed us, 2 a bad argument, 3 a timeout.
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/escape.h"
#include "client/uiclient.h"

namespace {

enum {
  EXIT_DONE = 0,
  EXIT_FAILED = 1,   // no server, a failed send or read, the server went away
  EXIT_USAGE = 2,    // a bad command line
  EXIT_TIMEOUT = 3,  // what was waited for did not come in time
};

constexpr int GET_TIMEOUT_MS = 1000;  // default wait for the answer to 'G'

// What a command line asked for, once parsed.
struct Request {
  std::string socket;       // --socket, or empty for the default path
  bool then_events = false; // listen on the same connection after sending
  int timeout_ms = -1;      // --timeout; -1 when not given
  char until = 0;           // --until: stop after a packet of this type
};

// Sends the command on a connected descriptor; made by a command's parser
// once its arguments are known good, so that a bad argument never connects.
using Sender = std::function<int(int fd)>;

enum Kind {
  KIND_SEND,    // sends one frame; may go on with --then-events
  KIND_GET,     // sends 'G' and waits for the 'I' packet
  KIND_EVENTS,  // only listens
};

struct Command;
using Parser = bool (*)(const Command &cmd, const std::vector<std::string> &args, Sender *out,
                        std::string *error);

struct Command {
  const char *name;
  const char *synopsis;  // the arguments
  const char *summary;   // one line for the list
  const char *help;      // the details, for `uictl help NAME`
  Kind kind;
  Parser parse;
  int (*payload_call)(int fd, std::string_view payload);  // for the payload commands
};

// ---------------------------------------------------------------------------
// Arguments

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

// ---------------------------------------------------------------------------
// The commands' parsers

bool parse_payload(const Command &cmd, const std::vector<std::string> &args, Sender *out,
                   std::string *error) {
  std::string payload;
  if (!arg_count(args, 1, 1, error) || !payload_arg(args[0], &payload, error)) return false;
  auto call = cmd.payload_call;
  *out = [call, payload](int fd) { return call(fd, payload); };
  return true;
}

bool parse_wallpaper(const Command &, const std::vector<std::string> &args, Sender *out,
                     std::string *error) {
  if (!arg_count(args, 0, 0, error)) return false;
  *out = uiclient_wallpaper;
  return true;
}

bool parse_method(const Command &, const std::vector<std::string> &args, Sender *out,
                  std::string *error) {
  if (!arg_count(args, 1, 1, error)) return false;
  uiclient_input_method method;
  if (same_word(args[0], "alphabet")) {
    method = UICLIENT_ALPHABET;
  } else if (same_word(args[0], "dtmf")) {
    method = UICLIENT_DTMF;
  } else {
    *error = "the method is alphabet or dtmf, not '" + args[0] + "'";
    return false;
  }
  *out = [method](int fd) { return uiclient_method(fd, method); };
  return true;
}

bool parse_preset(const Command &, const std::vector<std::string> &args, Sender *out,
                  std::string *error) {
  long n = 0;
  if (!arg_count(args, 1, 1, error)) return false;
  if (!int_arg(args[0], 1, 59, &n)) {
    *error = "the count is a number from 1 to 59, not '" + args[0] + "'";
    return false;
  }
  *out = [n](int fd) { return uiclient_preset(fd, static_cast<int>(n)); };
  return true;
}

bool parse_scroll(const Command &, const std::vector<std::string> &args, Sender *out,
                  std::string *error) {
  long n = 0;
  if (!arg_count(args, 1, 1, error)) return false;
  if (!int_arg(args[0], 0, 0x7fffffff, &n)) {
    *error = "the count is a number of lines, 0 or more, not '" + args[0] + "'";
    return false;
  }
  *out = [n](int fd) { return uiclient_scroll(fd, static_cast<int>(n)); };
  return true;
}

bool parse_icon(const Command &, const std::vector<std::string> &args, Sender *out,
                std::string *error) {
  if (!arg_count(args, 2, 2, error)) return false;
  const std::string &name = args[0], &state = args[1];
  int code = 0, value = 0;
  if (name == "mute" || name == "call") {
    code = name == "mute" ? UICLIENT_ICON_MUTE : UICLIENT_ICON_CALL;
    if (state == "on") {
      value = 1;
    } else if (state == "off") {
      value = 0;
    } else {
      *error = "icon " + name + " is on or off, not '" + state + "'";
      return false;
    }
  } else if (name == "volume") {
    code = UICLIENT_ICON_VOLUME;
    long level = 0;
    if (state == "off") {
      value = -1;
    } else if (int_arg(state, 0, 127, &level)) {
      value = static_cast<int>(level);
    } else {
      *error = "icon volume is a level from 0 to 127 (5 bars) or off, not '" + state + "'";
      return false;
    }
  } else {
    *error = "the icon is mute, call or volume, not '" + name + "'";
    return false;
  }
  *out = [code, value](int fd) { return uiclient_icon(fd, code, value); };
  return true;
}

bool parse_panel(const Command &, const std::vector<std::string> &args, Sender *out,
                 std::string *error) {
  if (!arg_count(args, 1, 1, error)) return false;
  const std::string &w = args[0];
  uiclient_panel_op op;
  if (w == "lock") {
    op = UICLIENT_PANEL_LOCK;
  } else if (w == "unlock") {
    op = UICLIENT_PANEL_UNLOCK;
  } else if (w == "on" || w == "dison") {
    op = UICLIENT_PANEL_ON;
  } else if (w == "off" || w == "disoff") {
    op = UICLIENT_PANEL_OFF;
  } else {
    *error = "panel takes lock, unlock, on or off, not '" + w + "'";
    return false;
  }
  *out = [op](int fd) { return uiclient_panel(fd, op); };
  return true;
}

bool parse_raw(const Command &, const std::vector<std::string> &args, Sender *out,
               std::string *error) {
  if (!arg_count(args, 1, 2, error)) return false;
  std::string letter, payload, why;
  if (uiclient_unescape(args[0], &letter, &why) < 0 || letter.size() != 1) {
    *error = "the letter is one character (or one escape), not '" + args[0] + "'";
    return false;
  }
  if (args.size() == 2 && !payload_arg(args[1], &payload, error)) return false;
  char l = letter[0];
  *out = [l, payload](int fd) { return uiclient_send_frame(fd, l, payload); };
  return true;
}

bool parse_get(const Command &, const std::vector<std::string> &args, Sender *out,
               std::string *error) {
  if (!arg_count(args, 0, 0, error)) return false;
  *out = uiclient_get;
  return true;
}

bool parse_events(const Command &, const std::vector<std::string> &args, Sender *out,
                  std::string *error) {
  if (!arg_count(args, 0, 0, error)) return false;
  *out = nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// The command table

#define MARKUP_HELP                                                                    \
  "  The markup: sections \"disp\" and \"notify\", each on a line of its own;\n"       \
  "  text lines with a two-character prefix <L, <M or <S (the font follows the\n"      \
  "  line's length: 1-12 characters large, 13-19 middle, 20 or more small);\n"         \
  "  at most 7 lines a section, 63 characters a line; every line ends with \\n.\n"

#define INPUT_HELP                                                                     \
  "  The prompt is markup with an input-line directive <iN on a line of its own,\n"    \
  "  naming the display line (1 to 6) that shows what is typed. Entry starts as\n"     \
  "  DTMF digits (see `method`). The user's confirm key, or '#' in DTMF entry,\n"      \
  "  sends the typed text as an 'I' packet; add --then-events to receive it:\n"        \
  "    uictl input 'disp\\n<MEnter number:\\n<i1\\n' --then-events --until I\n"

#define OWN_SCREEN_HELP                                                                \
  "  It acts on the screen of the connection that sends it, and each uictl run is\n"  \
  "  a connection of its own that has shown nothing: so from uictl it only\n"        \
  "  exercises the server. An application sends it on the connection that\n"        \
  "  showed the screen.\n"

#define KEEP_HELP                                                                      \
  "  The screen belongs to uictl's connection: it stays up while uictl runs (use\n"    \
  "  --then-events), or after it ends when no other client is connected.\n"

const Command COMMANDS[] = {
    {"text", "MARKUP", "a text screen below the title bar ('T')",
     "  Shows a text screen below the title bar.\n" MARKUP_HELP KEEP_HELP
     "    uictl text 'disp\\n<MHello\\n'\n",
     KIND_SEND, parse_payload, uiclient_text},
    {"fulltext", "MARKUP", "a text screen over the whole panel ('w')",
     "  Shows a text screen over the whole panel, without the title bar.\n" MARKUP_HELP KEEP_HELP,
     KIND_SEND, parse_payload, uiclient_fulltext},
    {"menu", "MENU", "a menu; 'S' chooses the cursor line ('M')",
     "  Shows a menu: lines separated by \\n (no \\n after the last), the first\n"
     "  the title. Prefixes: <Z starts a line at the left edge, <R shows it\n"
     "  reversed. The cursor starts on line 1 (move it down with `scroll`); the\n"
     "  key 'S' sends a 'C' packet with the cursor line's number.\n"
     "    uictl menu '<ZSettings\\n<R1 Volume\\n2 Ring tone' --then-events --until C\n",
     KIND_SEND, parse_payload, uiclient_menu},
    {"input", "PROMPT", "an input screen ('i')",
     "  Shows an input screen below the title bar.\n" INPUT_HELP, KIND_SEND, parse_payload,
     uiclient_input},
    {"password", "PROMPT", "a password screen, typed characters as X ('p')",
     "  Shows an input screen whose typed characters show as X; the 'I' packet\n"
     "  carries them in clear.\n" INPUT_HELP,
     KIND_SEND, parse_payload, uiclient_password},
    {"fullinput", "PROMPT", "an input screen over the whole panel ('I')",
     "  Shows an input screen over the whole panel.\n" INPUT_HELP, KIND_SEND, parse_payload,
     uiclient_fullinput},
    {"fullpassword", "PROMPT", "a password screen over the whole panel ('P')",
     "  Shows a password screen over the whole panel.\n" INPUT_HELP, KIND_SEND, parse_payload,
     uiclient_fullpassword},
    {"method", "alphabet|dtmf", "the entry method of the input screen ('S')",
     "  Sets the entry method of the connection's input screen: dtmf (one digit\n"
     "  per key, '#' sends) or alphabet (multi-tap: 2 a b c A B C ...). Every\n"
     "  input screen starts as dtmf.\n" OWN_SCREEN_HELP,
     KIND_SEND, parse_method, nullptr},
    {"get", "", "ask for the typed text and print it ('G')",
     "  Sends 'G' and prints the text of the 'I' packet that answers. Nothing\n"
     "  typed means no answer: uictl gives up after --timeout MS (default 1000)\n"
     "  with status 3.\n" OWN_SCREEN_HELP,
     KIND_GET, parse_get, nullptr},
    {"preset", "N", "preset the typed text ('L')",
     "  Takes the last N (1 to 59) characters of the screen text as typed text,\n"
     "  as if the user had typed them.\n" OWN_SCREEN_HELP,
     KIND_SEND, parse_preset, nullptr},
    {"set-input", "TEXT", "set the input line and the typed text ('m')",
     "  Sets the input line and the typed text of the connection's input screen\n"
     "  to TEXT (shown as X on a password screen), and redraws.\n" OWN_SCREEN_HELP,
     KIND_SEND, parse_payload, uiclient_set_input},
    {"scroll", "N", "move the menu cursor down N lines ('t')",
     "  Moves the cursor of the connection's menu down N lines (stopping at the\n"
     "  last) and redraws; 0 only redraws. N is decimal here; it is sent in\n"
     "  hexadecimal.\n" OWN_SCREEN_HELP,
     KIND_SEND, parse_scroll, nullptr},
    {"icon", "mute|call|volume STATE", "a status icon ('B')",
     "  Switches a status icon: `icon mute on|off`, `icon call on|off`,\n"
     "  `icon volume LEVEL` (0 to 127; five bars, red up to the level),\n"
     "  `icon volume off` (no longer drawn; the box goes with the next screen\n"
     "  drawn over it). Any client may send it.\n",
     KIND_SEND, parse_icon, nullptr},
    {"wallpaper", "", "the wallpaper as the background ('W')",
     "  Makes the wallpaper picture the background and redraws the title bar;\n"
     "  the panel shows it with the next screen.\n",
     KIND_SEND, parse_wallpaper, nullptr},
    {"panel", "lock|unlock|on|off", "panel power control ('o')",
     "  lock: the panel dims after 30 s but no longer switches off; unlock: it\n"
     "  switches off again; on: light it now; off: dim it and switch it off.\n",
     KIND_SEND, parse_panel, nullptr},
    {"raw", "LETTER [PAYLOAD]", "any frame: a letter and a payload",
     "  Sends the frame LETTER, four length digits, PAYLOAD (default empty).\n"
     "    uictl raw B '\\x03\\xff'      # the volume icon off\n",
     KIND_SEND, parse_raw, nullptr},
    {"events", "", "print the event packets as they arrive",
     "  Prints one line per packet: the type and the payload, with unprintable\n"
     "  bytes escaped (K 5, I 123, C 2, K \\xc1). Runs until interrupted, until\n"
     "  the server closes, until a packet of --until TYPE (K, I or C), or for\n"
     "  --timeout MS (with --until, a timeout is status 3). Keys go to the\n"
     "  newest connection, so this takes them from every other client.\n",
     KIND_EVENTS, parse_events, nullptr},
};

const Command *find_command(const std::string &name) {
  for (const Command &c : COMMANDS)
    if (name == c.name) return &c;
  return nullptr;
}

void usage(FILE *to) {
  fprintf(to,
          "usage: uictl [--socket PATH] COMMAND [ARG...] [--then-events [--until TYPE] "
          "[--timeout MS]]\n"
          "       uictl help COMMAND\n\n"
          "Sends one command to the user-interface server (socket %s;\n"
          "--socket overrides it) and, with --then-events, prints the event packets\n"
          "that arrive on the same connection afterwards.\n\n"
          "Commands:\n",
          uiclient_socket_path().c_str());
  for (const Command &c : COMMANDS) {
    std::string head = std::string(c.name) + (c.synopsis[0] ? " " : "") + c.synopsis;
    fprintf(to, "  %-28s %s\n", head.c_str(), c.summary);
  }
  fprintf(to,
          "\nPayloads take the escapes \\n \\t \\\\ \\\" \\xHH \\0; \"-\" reads the payload from\n"
          "standard input as it is; \"--\" ends the options, for a payload that starts\n"
          "with a dash. Exit status: 0 done, 1 no server or a failed exchange, 2 a bad\n"
          "argument, 3 a timeout.\n");
}

void command_help(const Command &c) {
  printf("usage: uictl %s%s%s%s\n\n%s", c.name, c.synopsis[0] ? " " : "", c.synopsis,
         c.kind == KIND_SEND ? " [--then-events [--until TYPE] [--timeout MS]]"
         : c.kind == KIND_GET ? " [--timeout MS]"
                              : " [--until TYPE] [--timeout MS]",
         c.help);
}

int bad_usage(const char *command, const std::string &message) {
  fprintf(stderr, "uictl: %s%s%s\n", command ? command : "", command ? ": " : "", message.c_str());
  if (command)
    fprintf(stderr, "(uictl help %s)\n", command);
  else
    fprintf(stderr, "(uictl --help)\n");
  return EXIT_USAGE;
}

// ---------------------------------------------------------------------------
// Talking to the server

void print_event(const uiclient_event &ev) {
  printf("%s %s\n", uiclient_escape(std::string_view(&ev.type, 1)).c_str(),
         uiclient_escape(ev.payload).c_str());
  fflush(stdout);
}

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The wait left until `deadline` (ms on the monotonic clock; -1 for none),
// as uiclient_read_event takes it.
int left_ms(int64_t deadline) {
  if (deadline < 0) return -1;
  int64_t left = deadline - now_ms();
  return left > 0 ? static_cast<int>(left) : 0;
}

int read_failed(const std::string &path) {
  if (errno == EPROTO)
    fprintf(stderr, "uictl: malformed packet from %s\n", path.c_str());
  else
    fprintf(stderr, "uictl: cannot read from %s: %s\n", path.c_str(), strerror(errno));
  return EXIT_FAILED;
}

// Prints packets until the server closes, a packet of type `until` comes
// (0 for none), or `timeout_ms` runs out (-1: never).
int listen_events(int fd, uiclient_parser *parser, char until, int timeout_ms,
                  const std::string &path) {
  const int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  uiclient_event ev;
  for (;;) {
    int r = uiclient_read_event(fd, parser, &ev, left_ms(deadline));
    if (r == 0) return EXIT_DONE;  // the server closed
    if (r < 0 && errno == ETIMEDOUT) {
      if (until == 0) return EXIT_DONE;  // listened for as long as asked
      fprintf(stderr, "uictl: no '%c' packet within %d ms\n", until, timeout_ms);
      return EXIT_TIMEOUT;
    }
    if (r < 0) return read_failed(path);
    print_event(ev);
    if (until != 0 && ev.type == until) return EXIT_DONE;
  }
}

// Waits for the 'I' packet that answers 'G' and prints its text; key
// packets that come meanwhile are passed over.
int await_input(int fd, uiclient_parser *parser, int timeout_ms, const std::string &path) {
  const int64_t deadline = now_ms() + timeout_ms;
  uiclient_event ev;
  for (;;) {
    int r = uiclient_read_event(fd, parser, &ev, left_ms(deadline));
    if (r == 0) {
      fprintf(stderr, "uictl: %s closed the connection\n", path.c_str());
      return EXIT_FAILED;
    }
    if (r < 0 && errno == ETIMEDOUT) {
      fprintf(stderr, "uictl: no typed text within %d ms\n", timeout_ms);
      return EXIT_TIMEOUT;
    }
    if (r < 0) return read_failed(path);
    if (ev.type == UICLIENT_EVENT_INPUT) {
      printf("%s\n", uiclient_escape(ev.payload).c_str());
      return EXIT_DONE;
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);

  Request req;
  const Command *cmd = nullptr;
  std::vector<std::string> args;
  bool options_done = false, want_help = false;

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
          want_help = true;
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
      want_help = true;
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

  if (want_help) {
    if (cmd != nullptr)
      command_help(*cmd);
    else
      usage(stdout);
    return EXIT_DONE;
  }
  if (cmd == nullptr) {
    usage(stderr);
    return EXIT_USAGE;
  }
  bool listens = cmd->kind == KIND_EVENTS || req.then_events;
  if (req.then_events && cmd->kind != KIND_SEND)
    return bad_usage(cmd->name, "--then-events follows a command that sends a screen or setting");
  if (req.until != 0 && !listens) return bad_usage(cmd->name, "--until goes with events");
  if (req.timeout_ms >= 0 && !listens && cmd->kind != KIND_GET)
    return bad_usage(cmd->name, "--timeout goes with get and events");

  Sender send;
  std::string error;
  if (!cmd->parse(*cmd, args, &send, &error)) return bad_usage(cmd->name, error);

  std::string path = req.socket.empty() ? uiclient_socket_path() : req.socket;
  int fd = uiclient_connect(path.c_str());
  if (fd < 0) {
    fprintf(stderr, "uictl: cannot connect to %s: %s\n", path.c_str(), strerror(errno));
    return EXIT_FAILED;
  }

  int status = EXIT_DONE;
  uiclient_parser parser;
  if (send && send(fd) < 0) {
    fprintf(stderr, "uictl: cannot send to %s: %s\n", path.c_str(), strerror(errno));
    status = EXIT_FAILED;
  } else if (cmd->kind == KIND_GET) {
    status = await_input(fd, &parser, req.timeout_ms >= 0 ? req.timeout_ms : GET_TIMEOUT_MS, path);
  } else if (listens) {
    status = listen_events(fd, &parser, req.until, req.timeout_ms, path);
  }
  close(fd);
  return status;
}
