// uictl's help: the list of commands, one command's details, and the
// message for a bad command or script line.
#include <cstdio>
#include <string>

#include <uisvr/uiclient.h>
#include "client/uictl.h"

namespace uictl {

// The caller picks the stream: main passes stdout when help was asked for, and stderr when the
// command line named no command. The one %s is filled by uiclient_socket_path(), the call
// connect_server makes when no --socket is given, so the text names the path such a run would try.
void usage(FILE *to) {
  fprintf(to,
          "uictl: a screen lasts as long as its connection, and one uictl run is one\n"
          "connection: a session of one or more commands.\n\n"
          "usage: uictl [--socket PATH] COMMAND [ARG...] [OPTIONS] [-- COMMAND [ARG...] [OPTIONS]]...\n"
          "       uictl [--socket PATH] -f FILE     the commands of a script file\n"
          "       uictl [--socket PATH] -f -        the commands of standard input, as they come\n"
          "       uictl help COMMAND\n\n"
          "Sends the commands, in order, on one connection to the user-interface server\n"
          "(socket %s; $UISVR_ROOT/tmp/uisvr.0 when UISVR_ROOT is set;\n"
          "--socket overrides both), and prints what they wait for. \"--\" before a\n"
          "command's name starts the next command. The session ends, and its screen\n"
          "goes, after the last command: end with events or hold to keep it.\n\n"
          "Commands:\n",
          uiclient_socket_path().c_str());
  // Walks the command table itself, so a new entry there shows up in this list, in table order,
  // with no change here. An empty synopsis adds no blank after the name.
  for (const Command *c = commands_begin(); c != commands_end(); ++c) {
    std::string head = std::string(c->name) + (c->synopsis[0] ? " " : "") + c->synopsis;
    // The head is padded to 28 columns, not cut: "icon mute|call|volume STATE" has 27 characters
    // and still lines up, while one longer than 28 would push its own summary to the right.
    fprintf(to, "  %-28s %s\n", head.c_str(), c->summary);
  }
  // This text is a printf format too, though it takes no arguments: a percent sign added to it
  // must be doubled. The doubled backslashes print as one, so the reader sees the escapes as they
  // are typed.
  fprintf(to,
          "\nOptions of a command: --then-events (after a command that sends: listen as\n"
          "events does), --until TYPE, --count N, --timeout MS (events; --timeout also\n"
          "with get).\n\n"
          "Payloads take the escapes \\n \\t \\\\ \\\" \\xHH \\0; \"-\" reads the payload from\n"
          "standard input as it is; any other \"--\" ends the options, for a payload that\n"
          "starts with a dash.\n\n"
          "A script has one command a line (or several separated by \"--\"), in the\n"
          "words of the command line: blanks separate words, '...' or \"...\" holds\n"
          "blanks, the escapes are the same; # starts a comment; blank lines are\n"
          "passed over. A file is checked whole before uictl connects, then read\n"
          "again as it runs (one that cannot be, a pipe, is kept: at most 16 MiB);\n"
          "standard input (-f -) runs each line as it comes and ends the session at\n"
          "its end, so a shell keeps the screen while it keeps the pipe open. Without\n"
          "-f -, standard input holds no commands: uictl with none prints this usage.\n\n"
          "Exit status:\n"
          "  0  every command done\n"
          "  1  no server at the socket, a failed send or read, the server closed the\n"
          "     connection while a command waited (get, hold, events --until/--count)\n"
          "  2  a bad argument or script line (FILE:LINE or stdin:LINE in the message);\n"
          "     for the command line and a file, nothing was sent\n"
          "  3  a timeout: get without typed text, events --until/--count without what\n"
          "     it waited for\n"
          "The session stops at the first command that does not end with 0.\n");
}

// The options shown follow from the command's kind alone; a kind not tested here, such as
// KIND_HOLD, shows none.
void command_help(const Command &c) {
  const char *options = c.kind == KIND_SEND     ? " [--then-events [--until TYPE] [--count N] [--timeout MS]]"
                        : c.kind == KIND_GET    ? " [--timeout MS]"
                        : c.kind == KIND_EVENTS ? " [--until TYPE] [--count N] [--timeout MS]"
                                                : "";
  // The help text is an argument and not part of the format, so it may hold a bare percent sign,
  // as hold's "kill %1" does. It brings its own final newline.
  printf("usage: uictl %s%s%s%s\n\n%s", c.name, c.synopsis[0] ? " " : "", c.synopsis, options, c.help);
}

// Returns the exit status, so that a caller can report and return in one statement, as
// check_script does. `where` carries its own separator: "stdin:12: " with the command "icon" gives
// "uictl: stdin:12: icon: " and then the message. A null command means that the fault belongs to
// no single command.
int bad_usage(const std::string &where, const char *command, const std::string &message) {
  // The tests keep a null command away from %s, which must not be given one.
  fprintf(stderr, "uictl: %s%s%s%s\n", where.c_str(), command ? command : "", command ? ": " : "",
          message.c_str());
  // Points to the help of the command at fault, or to the general one when there is none.
  if (command)
    fprintf(stderr, "(uictl help %s)\n", command);
  else
    fprintf(stderr, "(uictl --help)\n");
  return EXIT_USAGE;
}

}  // namespace uictl
