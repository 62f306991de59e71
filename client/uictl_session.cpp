// uictl's session: the commands of the command line, of a script file or of
// standard input, run in order on one connection, so that what the first
// shows is still the connection's screen when the next acts on it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <uisvr/uiclient.h>
#include "client/uictl.h"

namespace uictl {
namespace {

// The connection, made when the first command is ready to go, so that a
// bad first line never connects.
struct Link {
  explicit Link(const std::string &s) : socket(s) {}
  Link(const Link &) = delete;
  Link &operator=(const Link &) = delete;
  const std::string &socket;
  int fd = -1;
  std::string path;
  uiclient_parser parser;  // one for the session: a packet may span two commands
  ~Link() {
    if (fd >= 0) close(fd);
  }
};

// The steps, in order, until one does not end well. `script` is the reader
// of standard input when it holds the commands.
int run_steps(Link *link, const std::vector<Step> &steps, LineReader *script, int *line_no) {
  const auto is_hold = [&](size_t i) { return i < steps.size() && steps[i].cmd->kind == KIND_HOLD; };
  if (is_hold(0)) block_hold_signals();
  if (!steps.empty() && link->fd < 0) {
    link->fd = connect_server(link->socket, &link->path);
    if (link->fd < 0) return EXIT_FAILED;
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step &step = steps[i];
    // Before a command that does not wait: a signal once its frame is sent
    // is hold's. (One that waits, events say, keeps Ctrl-C as it is.)
    if (is_hold(i + 1) && !listens(*step.cmd, step.req) && step.cmd->kind != KIND_GET) block_hold_signals();
    const int status = step.cmd->kind == KIND_HOLD
                           ? hold_connection(link->fd, link->path, script, line_no)
                           : run_step(link->fd, &link->parser, step, link->path);
    if (status != EXIT_DONE) return status;
  }
  return EXIT_DONE;
}

// Standard input, each line run once it has come: a shell may keep the
// session, and the screen, as long as it keeps the pipe open.
int run_standard_input(Link *link) {
  stdin_holds_script();
  LineReader in;
  in.fd = STDIN_FILENO;
  std::vector<Step> steps;
  for (int line_no = 0;;) {
    const int r = next_script_line(&in, "stdin", "standard input", &line_no, &steps, nullptr);
    if (r <= 0) return -r;
    if (const int status = check_hold_last(steps); status != EXIT_DONE) return status;
    if (const int status = run_steps(link, steps, &in, &line_no); status != EXIT_DONE) return status;
    if (!steps.empty() && steps.back().cmd->kind == KIND_HOLD) return EXIT_DONE;
  }
}

// A script file, judged whole, then run a line at a time. A line is run
// once the next one with a command is read: when that is hold, the two go
// together, so that the command before hold finds it next (run_steps).
int run_file(Link *link, const std::string &path) {
  ScriptFile file;
  if (const int status = check_script_file(path, &file); status != EXIT_DONE) return status;
  int no_line = 0;
  std::vector<Step> pending;
  const int status = run_script_file(&file, [&](std::vector<Step> &steps) {
    if (steps.empty()) return int(EXIT_DONE);
    if (steps[0].cmd->kind == KIND_HOLD) {
      for (Step &s : steps) pending.push_back(std::move(s));
      return int(EXIT_DONE);
    }
    const int ran = run_steps(link, pending, nullptr, &no_line);
    pending = std::move(steps);
    return ran;
  });
  return status != EXIT_DONE ? status : run_steps(link, pending, nullptr, &no_line);
}

}  // namespace

int run_session(const Session &s) {
  Link link(s.socket);
  if (s.source == SOURCE_STDIN) return run_standard_input(&link);
  if (s.source == SOURCE_FILE) return run_file(&link, s.script);
  int no_line = 0;
  return run_steps(&link, s.steps, nullptr, &no_line);
}

}  // namespace uictl
