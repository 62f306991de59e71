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
  std::string line, error;
  std::vector<std::string> words;
  std::vector<Step> steps;
  for (int line_no = 1;; ++line_no) {
    const std::string where = "stdin:" + std::to_string(line_no) + ": ";
    const int r = next_line(&in, &line);
    if (r == 0) return EXIT_DONE;
    if (r < 0 && errno == EMSGSIZE) 
      return bad_usage(where, nullptr, "a line of more than " + std::to_string(SCRIPT_LINE_MAX) + " bytes");
    if (r < 0) {
      fprintf(stderr, "uictl: cannot read standard input: %s\n", strerror(errno));
      return EXIT_FAILED;
    }
    if (!split_line(line, &words, &error)) return bad_usage(where, nullptr, error);
    steps.clear();
    if (const int status = read_script_words(words, where, &steps); status != EXIT_DONE) return status;
    if (const int status = check_hold_last(steps); status != EXIT_DONE) return status;
    if (const int status = run_steps(link, steps, &in, &line_no); status != EXIT_DONE) return status;
    if (!steps.empty() && steps.back().cmd->kind == KIND_HOLD) return EXIT_DONE;
  }
}

}  // namespace

int run_session(const Session &s) {
  Link link(s.socket);
  if (s.source == SOURCE_STDIN) return run_standard_input(&link);
  int no_line = 0;
  if (s.source == SOURCE_ARGS) return run_steps(&link, s.steps, nullptr, &no_line);
  std::vector<Step> steps;
  if (const int status = read_script_file(s.script, &steps); status != EXIT_DONE) return status;
  return run_steps(&link, steps, nullptr, &no_line);
}

}  // namespace uictl
