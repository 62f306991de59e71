// What the parts of uictl share: the exit statuses, a command line once
// read, and the command table's record. The commands and their table are in
// uictl_main.cpp, the command line and the argument readers in
// uictl_args.cpp, the exchange with the server in uictl_exchange.cpp.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace uictl {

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

// A command line as read, before its command's arguments are judged.
struct CommandLine {
  Request req;
  const Command *cmd = nullptr;   // null when none was named
  std::vector<std::string> args;  // the command's arguments
  bool want_help = false;         // "help", --help or -h
};

// Whether the command listens for events after it is sent.
inline bool listens(const Command &cmd, const Request &req) {
  return cmd.kind == KIND_EVENTS || req.then_events;
}

// The command table (uictl_main.cpp).
const Command *find_command(const std::string &name);
void usage(FILE *to);
void command_help(const Command &c);
// The message for a bad command line, and EXIT_USAGE.
int bad_usage(const char *command, const std::string &message);

// The arguments (uictl_args.cpp). Each gives false, with `*error` where it
// takes one, for a bad argument.
bool payload_arg(const std::string &arg, std::string *out, std::string *error);
bool int_arg(const std::string &arg, long min, long max, long *out);
bool same_word(const std::string &a, const char *b);
bool arg_count(const std::vector<std::string> &args, size_t min, size_t max, std::string *error);
// The whole command line into `*out`: EXIT_DONE, or EXIT_USAGE after the message.
int read_command_line(int argc, char **argv, CommandLine *out);
// The options that do not go with the command: EXIT_DONE, or EXIT_USAGE
// after the message.
int check_options(const Command &cmd, const Request &req);

// The exchange (uictl_exchange.cpp): connects, sends, and waits for what
// the command waits for. The exit status.
int run_command(const Command &cmd, const Request &req, const Sender &send);

}  // namespace uictl
