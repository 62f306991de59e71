// uictl: the server's commands from a shell, and the event packets printed
// as they arrive. One run is one connection, a session of one or more
// commands, since a screen lasts as long as the connection that showed it.
//
//   uictl [--socket PATH] COMMAND [ARG...] [OPTIONS] [-- COMMAND [ARG...] [OPTIONS]]...
//   uictl [--socket PATH] -f FILE|-
//
// Payload arguments take C-style escapes (client/escape.h), or "-" for the
// bytes of standard input as they are. `uictl --help` lists the commands,
// `uictl help COMMAND` explains one. Exit status: 0 done, 1 the server could
// not be reached or failed us, 2 a bad argument, 3 a timeout.
//
// This file holds the commands: each one's parser, the command table with
// the help texts, and main. The words are read in uictl_args.cpp, scripts
// in uictl_script.cpp, the session run in uictl_session.cpp.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "client/escape.h"
#include <uisvr/uiclient.h>
#include "client/uictl.h"

namespace uictl {
namespace {

// ---------------------------------------------------------------------------
// The commands' parsers

bool parse_payload(const Command &cmd, const std::vector<std::string> &args, Sender *out,
                   std::string *error) {
  std::string payload;
  // The count is checked first, as args[0] exists only once it holds. On failure the parser
  // returns false with the reason in *error and leaves *out alone; the other parsers keep to the
  // same contract.
  if (!arg_count(args, 1, 1, error) || !payload_arg(args[0], &payload, error)) return false;
  // One parser serves every command whose argument is just a payload; the table entry says which
  // client call sends it. The lambda holds copies of the call and the payload, since run_step
  // invokes it later, when this function's locals are gone.
  auto call = cmd.payload_call;
  *out = [call, payload](int fd) { return call(fd, payload); };
  return true;
}

// With no argument to bind, the client call itself, which takes just the connection, becomes the
// sender. Nothing is sent while parsing; that waits for run_step.
bool parse_wallpaper(const Command &, const std::vector<std::string> &args, Sender *out,
                     std::string *error) {
  if (!arg_count(args, 0, 0, error)) return false;
  *out = uiclient_wallpaper;
  return true;
}

bool parse_method(const Command &, const std::vector<std::string> &args, Sender *out,
                  std::string *error) {
  if (!arg_count(args, 1, 1, error)) return false;
  // Has no value until a branch below sets it. The last branch must therefore return before the
  // lambda copies it, and so must any branch added without a value.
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

// Turns the count into a sender for the 'L' frame, after holding it to the library's own limits.
bool parse_preset(const Command &, const std::vector<std::string> &args, Sender *out,
                  std::string *error) {
  long n = 0;
  if (!arg_count(args, 1, 1, error)) return false;
  // int_arg gives no message of its own, so the text is made here, from the same two constants as
  // the check: the range in the message cannot drift from the range applied. The help text in the
  // table spells the limits out by hand and has to be changed with them.
  if (!int_arg(args[0], UICLIENT_PRESET_MIN, UICLIENT_PRESET_MAX, &n)) {
    *error = "the count is a number from " + std::to_string(UICLIENT_PRESET_MIN) + " to " +
             std::to_string(UICLIENT_PRESET_MAX) + ", not '" + args[0] + "'";
    return false;
  }
  *out = [n](int fd) { return uiclient_preset(fd, static_cast<int>(n)); };
  return true;
}

// Takes a decimal count of lines. Zero is let through on purpose, as it redraws the menu without
// moving the cursor.
bool parse_scroll(const Command &, const std::vector<std::string> &args, Sender *out,
                  std::string *error) {
  long n = 0;
  if (!arg_count(args, 1, 1, error)) return false;
  // The upper bound, 2147483647, is the largest 32-bit int, so the cast in the lambda keeps the
  // value; a larger count is refused instead of wrapping to a negative one.
  if (!int_arg(args[0], 0, 0x7fffffff, &n)) {
    *error = "the count is a number of lines, 0 or more, not '" + args[0] + "'";
    return false;
  }
  *out = [n](int fd) { return uiclient_scroll(fd, static_cast<int>(n)); };
  return true;
}

// Reduces the two words to a code and a value. The name is settled first, because it decides which
// states are allowed: "on" is good for mute and call but an error for volume, and a number the
// other way round.
bool parse_icon(const Command &, const std::vector<std::string> &args, Sender *out,
                std::string *error) {
  if (!arg_count(args, 2, 2, error)) return false;
  // References into args, good only during this call; the sender therefore copies the two integers
  // made from them and not the words.
  const std::string &name = args[0], &state = args[1];
  int code = 0, value = 0;
  if (name == "mute" || name == "call") {
    // The enclosing test lets in only these two names, so whatever is not mute is call. A third
    // on/off icon would need this choice changed as well as the test.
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
    // int_arg writes a long, hence the separate variable; the range of 0 to 127 makes the later
    // cast to int exact.
    long level = 0;
    if (state == "off") {
      // Off needs a value outside the levels, as 0 is itself a level: `icon volume 0` gives 0 and
      // keeps the icon, `icon volume off` gives -1. As a single byte, -1 is \xff, the one in the
      // example of raw's help.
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

// Maps a word to a panel operation. The words are compared exactly, so "Lock" is refused.
bool parse_panel(const Command &, const std::vector<std::string> &args, Sender *out,
                 std::string *error) {
  if (!arg_count(args, 1, 1, error)) return false;
  const std::string &w = args[0];
  // Set by each branch that goes on; the last one returns before the lambda would copy it.
  uiclient_panel_op op;
  if (w == "lock") {
    op = UICLIENT_PANEL_LOCK;
  } else if (w == "unlock") {
    op = UICLIENT_PANEL_UNLOCK;
  } else if (w == "on" || w == "dison") {
    // "dison", like "disoff" below, is a second spelling that is accepted, though neither the help
    // nor the error message lists it.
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

// Builds a frame from any letter, with no check that the letter is one the server knows.
bool parse_raw(const Command &, const std::vector<std::string> &args, Sender *out,
               std::string *error) {
  if (!arg_count(args, 1, 2, error)) return false;
  std::string letter, payload, why;
  // The size is taken after the escapes are resolved, and in bytes: "B" and "\x42" both give one
  // byte and pass, while an empty argument or a character of several UTF-8 bytes is refused. The
  // decoder's reason in `why` is dropped in favour of one message for both failures.
  if (uiclient_unescape(args[0], &letter, &why) < 0 || letter.size() != 1) {
    *error = "the letter is one character (or one escape), not '" + args[0] + "'";
    return false;
  }
  // Without a second argument the payload stays empty and the frame goes out with none. The size
  // is tested first, since args[1] may not exist.
  if (args.size() == 2 && !payload_arg(args[1], &payload, error)) return false;
  // A plain char for the lambda to copy, so that the sender does not carry the string.
  char l = letter[0];
  *out = [l, payload](int fd) { return uiclient_send_frame(fd, l, payload); };
  return true;
}

// The sender only asks. Waiting for the 'I' packet and printing it is run_step's work, which it
// does because the table gives this command KIND_GET.
bool parse_get(const Command &, const std::vector<std::string> &args, Sender *out,
               std::string *error) {
  if (!arg_count(args, 0, 0, error)) return false;
  *out = uiclient_get;
  return true;
}

// events and hold: no arguments, nothing to send.
bool parse_listen(const Command &, const std::vector<std::string> &args, Sender *out,
                  std::string *error) {
  // The null sender is what marks a command with nothing to send: run_step tests it before
  // calling, then goes by the kind.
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

// Shared by the four screens with typed entry: input, password, fullinput and fullpassword. It has
// to be a macro, as only string literals side by side are joined into one help text; a constant
// could not be placed between them.
#define INPUT_HELP                                                                     \
  "  The prompt is markup with an input-line directive <iN on a line of its own,\n"    \
  "  naming the display line (1 to 6) that shows what is typed. Entry starts as\n"     \
  "  DTMF digits (see `method`). The user's confirm key, or '#' in DTMF entry,\n"      \
  "  sends the typed text as an 'I' packet; add --then-events (or a command\n"      \
  "  events) to receive it:\n"                                                        \
  "    uictl input 'disp\\n<MEnter number:\\n<i1\\n' --then-events --until I\n"

// For the commands that change a screen already shown. Each uictl run is a connection of its own,
// so `uictl method alphabet` run by itself would not reach the input screen of an earlier run.
#define OWN_SCREEN_HELP                                                                \
  "  It acts on the screen of the connection that sends it: give it in the same\n"   \
  "  session as the screen, after a \"--\" (or in the same script):\n"               \
  "    uictl input 'disp\\n<MName:\\n<i1\\n' -- method alphabet -- events --until I\n"

// Used by text and fulltext, which on their own send and finish at once, taking the connection
// with them.
#define KEEP_HELP                                                                      \
  "  The screen belongs to uictl's connection: it stays up while the session\n"      \
  "  runs (end it with events or hold), or after it ends when no other client\n"      \
  "  is connected.\n"

// The fields go by position: name, synopsis, summary, help, kind, parser, payload call. The last
// must be set when the parser is parse_payload, which hands it to the sender untested, and is
// nullptr for the others. A synopsis may be empty but not null, as the help reads its first
// character. The kind decides what run_step does after sending: KIND_GET awaits typed text. The
// order here is the order of the help list.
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
     "  the server closes, until a packet of --until TYPE (K, I or C), after\n"
     "  --count N packets, or for --timeout MS. With --until or --count, what\n"
     "  ends otherwise did not get what it waited for: a timeout, or N packets\n"
     "  without the TYPE, is status 3, the server's close status 1. Packets that\n"
     "  came during the session's earlier commands are printed first. Keys go to\n"
     "  the newest connection, so this takes them from every other client.\n",
     KIND_EVENTS, parse_listen, nullptr},
    {"hold", "", "keep the connection, and the screen, until the input ends",
     "  Keeps the session's connection, and so its screen, until standard input\n"
     "  ends (when it is a pipe, a socket or a terminal: Ctrl-D), SIGINT, SIGTERM\n"
     "  or SIGHUP (status 0 for these), or the server closes (status 1). A file\n"
     "  or /dev/null on standard input, as a background job gets, is not waited\n"
     "  for. Packets that come meanwhile are passed over. It ends the session: no\n"
     "  command may follow it.\n"
     "    uictl text 'disp\\n<LIn a call\\n' -- hold &   # ... then: kill %1\n",
     KIND_HOLD, parse_listen, nullptr},
};

}  // namespace

// Matches the whole name, case included; "Text" or "tex" finds nothing. The result points into the
// constant table, so it stays good for the whole run and nobody frees it. A name not in the table
// gives null, which the caller must test for.
const Command *find_command(const std::string &name) {
  for (const Command &c : COMMANDS)
    if (name == c.name) return &c;
  return nullptr;
}

// Lets the help in the other source file walk the table, which is itself private to this one.
const Command *commands_begin() { return std::begin(COMMANDS); }
// One past the last entry: the bound of a loop, not to be dereferenced.
const Command *commands_end() { return std::end(COMMANDS); }

}  // namespace uictl

// Runs in stages, each of which may end the program: read the words, answer a request for help,
// refuse an empty command line, run the session. The status of the stage that ends it becomes the
// exit status.
int main(int argc, char **argv) {
  using namespace uictl;
  // Line buffering even when stdout is a pipe or a file, so that a reader gets each line as it is
  // finished and not when a block fills up. It must come before anything is printed, as setvbuf is
  // only good on a stream not yet used.
  setvbuf(stdout, nullptr, _IOLBF, 0);

  // Filled by read_command_line; the rest of main only reads it to choose what to do.
  Session session;
  // Any status but EXIT_DONE is returned as it is, and no session is run.
  if (const int status = read_command_line(argc, argv, &session); status != EXIT_DONE) return status;
  // Tested before the check for an empty command line: a plain request for help has no steps
  // either, and would otherwise print to stderr and end with EXIT_USAGE.
  if (session.want_help) {
    if (session.help_cmd != nullptr)
      command_help(*session.help_cmd);
    else
      usage(stdout);
    return EXIT_DONE;
  }
  // Only for commands given as arguments. With a script as the source, having no steps at this
  // point is no error, and the session goes ahead.
  if (session.source == SOURCE_ARGS && session.steps.empty()) {
    usage(stderr);
    return EXIT_USAGE;
  }
  // The result is the exit status that the help lists, such as 3 when a get times out.
  return run_session(session);
}
