// The debug log: one line per call on standard error.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log_write.h"
#include "runtime/runtime.h"

namespace {

// Highest level shown: UISVR_LOG_LEVEL (1 to 4), all levels by default.
int shown_level() {
  static int level = [] {
    const char *v = getenv("UISVR_LOG_LEVEL");
    int n = v != nullptr ? atoi(v) : 0;
    return (n >= 1 && n <= 4) ? n : 4;
  }();
  return level;
}

}  // namespace

void __debug_log(int level, const char *function, const char *file, int line, const char *format, ...) {
  int saved = errno;  // "%m" is the caller's errno, whatever happens here
  if (level > shown_level()) return;
  constexpr size_t MAX = 1024;  // a line is cut to MAX - 1 bytes before its newline
  char buf[MAX + 1];
  int head = snprintf(buf, MAX, "[%d] %s:%s:%d: ", level, file ? file : "?", function ? function : "?",
                      line);
  if (head < 0) head = 0;
  if (static_cast<size_t>(head) >= MAX) head = MAX - 1;
  va_list ap;
  va_start(ap, format);
  errno = saved;
  vsnprintf(buf + head, MAX - head, format, ap);
  va_end(ap);
  size_t len = strlen(buf);
  while (len > 0 && buf[len - 1] == '\n') buf[--len] = '\0';
  buf[len++] = '\n';
  log_write(STDERR_FILENO, buf, len);
  errno = saved;
}
