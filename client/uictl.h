// What the parts of uictl share: the exit statuses, a session once read,
// and the command table's record. The commands and their table are in
// uictl_main.cpp, the help texts in uictl_help.cpp, the command words and
// the argument readers in uictl_args.cpp, the script files in
// uictl_script.cpp, one command's exchange with the server in
// uictl_exchange.cpp, the session that runs them on one connection in
// uictl_session.cpp.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <uisvr/uiclient.h>

namespace uictl {

enum {
  EXIT_DONE = 0,
  EXIT_FAILED = 1,   // no server, a failed send or read, the server went away
  EXIT_USAGE = 2,    // a bad command line or script line
  EXIT_TIMEOUT = 3,  // what was waited for did not come in time
};

constexpr int GET_TIMEOUT_MS = 1000;  // default wait for the answer to 'G'

// One command's options, once parsed.
struct Request {
  bool then_events = false; // listen on the same connection after sending
  int timeout_ms = -1;      // --timeout; -1 when not given
  char until = 0;           // --until: stop after a packet of this type
  long count = -1;          // --count: stop after this many packets; -1 none
};

// Sends the command on a connected descriptor; made by a command's parser
// once its arguments are known good, so that a bad argument never connects.
using Sender = std::function<int(int fd)>;

enum Kind {
  KIND_SEND,    // sends one frame; may go on with --then-events
  KIND_GET,     // sends 'G' and waits for the 'I' packet
  KIND_EVENTS,  // only listens
  KIND_HOLD,    // keeps the connection until the end of input or a signal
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

// One command of a session, read and judged.
struct Step {
  const Command *cmd = nullptr;
  Request req;
  std::vector<std::string> args;  // the command's arguments
  Sender send;                    // null for a command that only listens
  std::string where;              // "FILE:LINE: " for a script's line, else empty
};

// Where the commands of a session come from.
enum Source {
  SOURCE_ARGS,    // the command line, commands separated by "--"
  SOURCE_FILE,    // -f FILE, judged whole before connecting
  SOURCE_STDIN,   // -f -, each line run as it arrives
};

// A command line as read.
struct Session {
  std::string socket;       // --socket, or empty for the default path
  Source source = SOURCE_ARGS;
  std::string script;       // the file of -f
  std::vector<Step> steps;  // from the arguments or the file
  bool want_help = false;   // "help", --help or -h
  const Command *help_cmd = nullptr;  // "help NAME"
};

// Whether the command listens for events after it is sent.
inline bool listens(const Command &cmd, const Request &req) {
  return cmd.kind == KIND_EVENTS || req.then_events;
}

// The command table (uictl_main.cpp) and the help (uictl_help.cpp).
const Command *find_command(const std::string &name);
const Command *commands_begin();
const Command *commands_end();
void usage(FILE *to);
void command_help(const Command &c);
// The message for a bad command or script line (`where` is "FILE:LINE: "
// or empty), and EXIT_USAGE.
int bad_usage(const std::string &where, const char *command, const std::string &message);

// The arguments (uictl_args.cpp). Each gives false, with `*error` where it
// takes one, for a bad argument.
bool payload_arg(const std::string &arg, std::string *out, std::string *error);
// From now on "-" is refused as a payload: standard input holds the script.
void stdin_holds_script();
// From now on each "-" payload gives again, in order, what the ones before
// this call read from standard input: a script file's second reading.
void replay_stdin_payloads();
bool int_arg(const std::string &arg, long min, long max, long *out);
bool same_word(const std::string &a, const char *b);
bool arg_count(const std::vector<std::string> &args, size_t min, size_t max, std::string *error);
// The whole command line into `*out`, every command judged: EXIT_DONE, or
// EXIT_USAGE after the message.
int read_command_line(int argc, char **argv, Session *out);
// The words of one script line (one command, or several separated by "--")
// appended to `*steps`, each judged; `where` names the line. EXIT_DONE, or
// EXIT_USAGE after the message.
int read_script_words(const std::vector<std::string> &words, const std::string &where,
                      std::vector<Step> *steps);
// Nothing may follow hold: EXIT_DONE, or EXIT_USAGE after the message.
int check_hold_last(const std::vector<Step> &steps);

// Script files (uictl_script.cpp).
constexpr size_t SCRIPT_LINE_MAX = 65536;  // a longest line: a full payload, escaped, fits

// One line into words: blanks separate them, '...' and "..." hold blanks,
// a backslash keeps the character after it in the word (escapes are the
// arguments'), an unquoted # starting a word begins a comment. False with
// `*error` for an open quote.
bool split_line(std::string_view line, std::vector<std::string> *words, std::string *error);
// Lines read from a descriptor as they arrive (standard input, a script
// file), or from text held in `buf` (`ended` set, no descriptor).
struct LineReader {
  int fd = 0;
  std::string buf;   // read; taken as lines up to `start`
  size_t start = 0;  // where the next line begins in `buf`
  bool ended = false;
};

// The next line of `in` (`*line_no` counts them, `name` names the source
// in the message for a bad line, `source` in that for a read error), split
// and judged into `*steps`, none for a blank or comment line: 1, 0 at the
// end, or minus the exit status after the message. With `keep`, the line
// is appended to it with its newline.
int next_script_line(LineReader *in, const std::string &name, const char *source, int *line_no,
                     std::vector<Step> *steps, std::string *keep);

// A script file (-f FILE), read twice (uictl_script.cpp): a file that
// cannot be read again keeps its text, at most SCRIPT_KEPT_MAX bytes.
constexpr size_t SCRIPT_KEPT_MAX = size_t(16) << 20;
struct ScriptFile {
  ScriptFile() = default;
  ScriptFile(const ScriptFile &) = delete;
  ScriptFile &operator=(const ScriptFile &) = delete;
  ~ScriptFile();
  std::string path;
  int fd = -1;
  bool seekable = false;  // a plain file (or a block device): read again from its start
  std::string kept;       // the text of one that is not, after the first reading
};
// Opens the file and judges every line, nothing kept of them but the text
// of a file that cannot be read again: EXIT_DONE, EXIT_USAGE after the
// message (with the line), or EXIT_FAILED when it cannot be read.
int check_script_file(const std::string &path, ScriptFile *f);
// After check_script_file: the lines again, judged again (a file changed
// in between stops at a line that has become bad), each line's steps given
// to `run` in order. EXIT_DONE, or the first status that is not.
int run_script_file(ScriptFile *f, const std::function<int(std::vector<Step> &)> &run);
// The next line into `*line` (without its newline): 1, 0 at the end, -1
// on a read error (errno). A last line without a newline counts.
int next_line(LineReader *r, std::string *line);

// The exchange (uictl_exchange.cpp).
// Connects to `socket` (empty: the default path); a failure is said with
// how the path was found. The descriptor, or -1.
int connect_server(const std::string &socket, std::string *path);
// Sends one command on `fd` and waits for what it waits for: the exit status.
int run_step(int fd, uiclient_parser *parser, const Step &step, const std::string &path);

// hold (uictl_hold.cpp): keeps the connection until the server closes
// (EXIT_FAILED), SIGINT, SIGTERM or SIGHUP, or the end of standard input
// when it is something that ends (EXIT_DONE). `script` is the reader of
// standard input when it holds the commands (null otherwise): a command
// that comes there after hold is EXIT_USAGE; `*line_no` counts its lines.
int hold_connection(int fd, const std::string &path, LineReader *script, int *line_no);
// Blocks the signals that end hold from now on, so that one sent once the
// command before hold is done is taken by hold, not by its default action.
void block_hold_signals();

// The session (uictl_session.cpp): connects once, runs every command in
// order on that connection, and stops at the first that fails.
int run_session(const Session &s);

}  // namespace uictl
