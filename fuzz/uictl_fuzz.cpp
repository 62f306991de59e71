// uictl's words: its command line, its script files, and the escapes of its
// payload arguments.
//
// Input: a choice byte, then the text. An even choice makes the text a
// script file, checked by check_script_file and read again by
// run_script_file; an odd one makes it the command line, its words separated
// by zero bytes, read by read_command_line. Either way every line of the
// text is also split into words and unescaped.
//
// Checked: a script that checks is read again without a fault; each judged
// command has a command, and its sender (run on one end of a socket pair)
// writes whole frames only; every command of a script names a line of it;
// split_line's words, each quoted again, split into the same words; a text
// that unescapes, escaped again, unescapes to the same bytes, and every text
// escaped unescapes to itself. Standard input is never read: "-" is refused
// as it is under -f -.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <uisvr/uiclient.h>

#include "client/escape.h"
#include "client/uictl.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/hardware.h"

namespace {

const std::string &script_path() {
  static const std::string path = [] {
    std::string dir = fuzz::scratch_dir() + "/uisvr-fuzz-uictl-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) fuzz::fail("mkdtemp");
    return dir + "/script";
  }();
  return path;
}

void write_script(std::string_view text) {
  int fd = open(script_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
  close(fd);
}

// Each step's sender writes whole frames, and nothing else.
void check_steps(const std::vector<uictl::Step> &steps, bool from_script) {
  for (const uictl::Step &step : steps) {
    FUZZ_CHECK(step.cmd != nullptr);
    if (from_script) FUZZ_CHECK(step.where.rfind(script_path() + ":", 0) == 0);
    if (!step.send) continue;
    int sv[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0);
    FUZZ_CHECK(step.send(sv[0]) == 0);
    close(sv[0]);
    uiclient_parser parser;
    uiclient_event frame;
    int frames = 0, r;
    while ((r = uiclient_read_event(sv[1], &parser, &frame, 0)) == 1) ++frames;
    FUZZ_CHECK(r == 0 && frames >= 1);
    close(sv[1]);
  }
}

void check_split(std::string_view line) {
  std::vector<std::string> words, again;
  std::string error;
  if (!uictl::split_line(line, &words, &error)) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  std::string quoted;
  for (const std::string &w : words) {
    if (w.find('\'') != std::string::npos) return;  // cannot be quoted so
    quoted += " '" + w + "'";
  }
  FUZZ_CHECK(uictl::split_line(quoted, &again, &error));
  FUZZ_CHECK(again == words);
}

void check_escapes(std::string_view text) {
  std::string bytes, again, why;
  FUZZ_CHECK(uiclient_unescape(uiclient_escape(text), &again, &why) == 0 && again == text);
  if (uiclient_unescape(text, &bytes, &why) != 0) {
    FUZZ_CHECK(!why.empty());
    return;
  }
  const std::string escaped = uiclient_escape(bytes);
  for (char c : escaped) FUZZ_CHECK(c >= 0x20 && c < 0x7f);
  FUZZ_CHECK(uiclient_unescape(escaped, &again, &why) == 0 && again == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  uictl::stdin_holds_script();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  const bool command_line = (in.byte() & 1) != 0;
  const std::string_view text = in.rest();

  if (command_line) {
    std::vector<std::string> words{"uictl"};
    fuzz::Input split(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    while (!split.empty()) words.emplace_back(split.until_zero());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    uictl::Session session;
    const int status = uictl::read_command_line(static_cast<int>(words.size()), argv.data(), &session);
    FUZZ_CHECK(status == uictl::EXIT_DONE || status == uictl::EXIT_USAGE);
    if (status == uictl::EXIT_DONE) check_steps(session.steps, false);
  } else {
    write_script(text);
    uictl::ScriptFile script;
    int status = uictl::check_script_file(script_path(), &script);
    FUZZ_CHECK(status == uictl::EXIT_DONE || status == uictl::EXIT_USAGE);
    if (status == uictl::EXIT_DONE) {
      // The second reading judges every line as the first did.
      status = uictl::run_script_file(&script, [](std::vector<uictl::Step> &steps) {
        check_steps(steps, true);
        return int{uictl::EXIT_DONE};
      });
      FUZZ_CHECK(status == uictl::EXIT_DONE);
    }
  }

  std::string_view lines = text;
  while (!lines.empty()) {
    const size_t nl = lines.find('\n');
    const std::string_view line = lines.substr(0, nl);
    lines = nl == std::string_view::npos ? std::string_view() : lines.substr(nl + 1);
    if (line.size() > uictl::SCRIPT_LINE_MAX) continue;
    check_split(line);
    check_escapes(line);
  }
  return 0;
}
