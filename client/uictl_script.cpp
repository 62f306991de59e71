// uictl's script files: one command a line, in the words and escapes of
// the command line, with # comments and blank lines.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "client/uictl.h"

namespace uictl {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool split_line(std::string_view line, std::vector<std::string> *words, std::string *error) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') break;
    std::string word;
    while (i < line.size() && !is_blank(line[i])) {
      const char c = line[i];
      if (c == '\\' && i + 1 < line.size()) {
        word.append(line.substr(i, 2));  // the escape is the command's to read
        i += 2;
      } else if (c == '\'' || c == '"') {
        // To the closing quote; in "..." a backslash keeps the next
        // character, so that \" does not close it.
        size_t j = i + 1;
        while (j < line.size() && line[j] != c) j += c == '"' && line[j] == '\\' && j + 1 < line.size() ? 2 : 1;
        if (j >= line.size()) {
          *error = std::string("no closing ") + c + " for the one at column " + std::to_string(i + 1);
          return false;
        }
        word.append(line.substr(i + 1, j - i - 1));
        i = j + 1;
      } else {
        word += c;
        ++i;
      }
    }
    words->push_back(std::move(word));
  }
  return true;
}

int read_script_file(const std::string &path, std::vector<Step> *steps) {
  LineReader in;
  in.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) {
    fprintf(stderr, "uictl: cannot read %s: %s\n", path.c_str(), strerror(errno));
    return EXIT_FAILED;
  }
  std::string line, error;
  std::vector<std::string> words;
  int status = EXIT_DONE;
  for (int n = 1; status == EXIT_DONE; ++n) {
    const std::string where = path + ":" + std::to_string(n) + ": ";
    const int r = next_line(&in, &line);
    if (r == 0) break;
    if (r < 0 && errno == EMSGSIZE) {
      status = bad_usage(where, nullptr, "a line of more than " + std::to_string(SCRIPT_LINE_MAX) + " bytes");
    } else if (r < 0) {
      fprintf(stderr, "uictl: cannot read %s: %s\n", path.c_str(), strerror(errno));
      status = EXIT_FAILED;
    } else if (!split_line(line, &words, &error)) {
      status = bad_usage(where, nullptr, error);
    } else {
      status = read_script_words(words, where, steps);
    }
  }
  close(in.fd);
  return status != EXIT_DONE ? status : check_hold_last(*steps);
}

int next_line(LineReader *r, std::string *line) {
  for (;;) {
    const size_t nl = r->buf.find('\n');
    if (nl != std::string::npos) {
      line->assign(r->buf, 0, nl);
      r->buf.erase(0, nl + 1);
      return 1;
    }
    if (r->ended) {
      if (r->buf.empty()) return 0;
      line->swap(r->buf);
      r->buf.clear();
      return 1;
    }
    if (r->buf.size() > SCRIPT_LINE_MAX) {
      errno = EMSGSIZE;
      return -1;
    }
    char chunk[4096];
    const ssize_t n = read(r->fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) r->ended = true;
    r->buf.append(chunk, static_cast<size_t>(n > 0 ? n : 0));
  }
}

}  // namespace uictl
