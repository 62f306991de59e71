// uictl's script files: one command a line, in the words and escapes of
// the command line, with # comments and blank lines.
//
// A file is read twice: once to judge every line before anything is sent,
// once to run the lines, each parsed again as it comes, so that a script
// of any length takes the memory of its longest line. A file that cannot be
// read twice (a pipe, a terminal, a device) keeps its text in between, up
// to SCRIPT_KEPT_MAX bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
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

int next_script_line(LineReader *in, const std::string &name, const char *source, int *line_no,
                     std::vector<Step> *steps, std::string *keep) {
  const std::string where = name + ":" + std::to_string(++*line_no) + ": ";
  std::string line, error;
  const int r = next_line(in, &line);
  if (r == 0) return 0;
  if (r < 0 && errno == EMSGSIZE)
    return -bad_usage(where, nullptr, "a line of more than " + std::to_string(SCRIPT_LINE_MAX) + " bytes");
  if (r < 0) {
    fprintf(stderr, "uictl: cannot read %s: %s\n", source, strerror(errno));
    return -EXIT_FAILED;
  }
  if (keep != nullptr) keep->append(line).push_back('\n');
  std::vector<std::string> words;
  if (!split_line(line, &words, &error)) return -bad_usage(where, nullptr, error);
  steps->clear();
  const int status = read_script_words(words, where, steps);
  return status == EXIT_DONE ? 1 : -status;
}

namespace {

// Nothing may follow hold, on its line or a later one.
int check_hold_before(const std::vector<Step> &steps, bool *held) {
  if (*held && !steps.empty())
    return bad_usage(steps[0].where, steps[0].cmd->name, "hold ends the session: no command may follow it");
  if (const int status = check_hold_last(steps); status != EXIT_DONE) return status;
  if (!steps.empty() && steps.back().cmd->kind == KIND_HOLD) *held = true;
  return EXIT_DONE;
}

// Every line of the file from its start, each judged and given to `take`:
// EXIT_DONE, or the first status that is not. The first pass keeps the text
// of a file that cannot be read again; a later one reads that text.
int each_line(ScriptFile *f, bool first, const std::function<int(std::vector<Step> &)> &take) {
  LineReader in;
  in.fd = f->fd;
  if (!first && !f->seekable) {
    in.fd = -1;
    in.buf = std::move(f->kept);  // read from memory: no descriptor is touched
    in.ended = true;
  } else if (!first && lseek(f->fd, 0, SEEK_SET) < 0) {
    fprintf(stderr, "uictl: cannot read %s again: %s\n", f->path.c_str(), strerror(errno));
    return EXIT_FAILED;
  }
  std::vector<Step> steps;
  bool held = false;
  for (int line_no = 0;;) {
    const int r = next_script_line(&in, f->path, f->path.c_str(), &line_no, &steps,
                                   first && !f->seekable ? &f->kept : nullptr);
    if (r == 0) return EXIT_DONE;
    if (r < 0) return -r;
    if (f->kept.size() > SCRIPT_KEPT_MAX)
      return bad_usage(f->path + ": ", nullptr,
                       "more than " + std::to_string(SCRIPT_KEPT_MAX) +
                           " bytes of script that cannot be read twice (not a plain file); give it as a file, "
                           "or run it line by line with -f - on standard input");
    if (const int status = check_hold_before(steps, &held); status != EXIT_DONE) return status;
    if (const int status = take(steps); status != EXIT_DONE) return status;
  }
}

}  // namespace

ScriptFile::~ScriptFile() {
  if (fd >= 0) close(fd);
}

int check_script_file(const std::string &path, ScriptFile *f) {
  f->path = path;
  f->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (f->fd < 0 || fstat(f->fd, &st) < 0) {
    fprintf(stderr, "uictl: cannot read %s: %s\n", path.c_str(), strerror(errno));
    return EXIT_FAILED;
  }
  f->seekable = S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
  return each_line(f, true, [](std::vector<Step> &) { return EXIT_DONE; });
}

int run_script_file(ScriptFile *f, const std::function<int(std::vector<Step> &)> &run) {
  replay_stdin_payloads();
  return each_line(f, false, run);
}

int next_line(LineReader *r, std::string *line) {
  for (;;) {
    const size_t nl = r->buf.find('\n', r->start);
    if (nl != std::string::npos) {
      line->assign(r->buf, r->start, nl - r->start);
      r->start = nl + 1;
      return 1;
    }
    if (r->ended) {
      if (r->start >= r->buf.size()) return 0;
      line->assign(r->buf, r->start);
      r->start = r->buf.size();
      return 1;
    }
    r->buf.erase(0, r->start);
    r->start = 0;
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
