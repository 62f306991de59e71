// The one output of the server.
#include "platform/log_write.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void log_write(int fd, const char *text, size_t length) {
  int saved = errno;
  if (fd == STDOUT_FILENO) {
    fwrite(text, 1, length, stdout);
  } else {
    if (__fpending(stderr) != 0) fflush(stderr);  // nothing pending, as a rule
    while (length > 0) {
      ssize_t n = write(fd, text, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text += n;
      length -= static_cast<size_t>(n);
    }
  }
  errno = saved;
}

int log_print(int fd, const char *format, ...) {
  int saved = errno;  // "%m" is the caller's errno
  char small[512];
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  int length = vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  char *text = small;
  if (length >= static_cast<int>(sizeof small)) {
    // Longer than most lines: formatted again into memory of its size, or
    // cut to what fits when there is none.
    auto *big = static_cast<char *>(malloc(static_cast<size_t>(length) + 1));
    if (big != nullptr) {
      errno = saved;
      vsnprintf(big, static_cast<size_t>(length) + 1, format, again);
      text = big;
    } else {
      length = sizeof small - 1;
    }
  }
  va_end(again);
  if (length > 0) log_write(fd, text, static_cast<size_t>(length));
  if (text != small) free(text);
  errno = saved;
  return length;
}
