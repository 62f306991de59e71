// The one output of the server: every line it prints, on standard error or
// standard output, passes through log_write, so that one place sees all of
// it. Nothing is filtered or prefixed here: a text goes out exactly as given
// (the debug log's level filter and prefix are runtime/'s __debug_log, which
// ends here too).
#pragma once

#include <unistd.h>

#include <cstddef>

// Writes `length` bytes of `text` to `fd`, STDERR_FILENO or STDOUT_FILENO,
// and keeps errno.
// - Standard error: what stdio still holds for stderr goes first, then the
//   text in one write(2) (continued after a short write or EINTR), so a line
//   is never split.
// - Standard output: through stdio's stdout, so its buffering is what printf
//   had: a piece without a newline waits there for the rest of its line, and
//   lines of the two streams reach a reader of both in the order they always
//   did.
void log_write(int fd, const char *text, size_t length);

// printf's format into one text, then log_write once; "%m" is the caller's
// errno. Returns the length of the text, or -1 when it cannot be formatted.
int log_print(int fd, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A constant text (a string literal), written without formatting.
template <size_t N>
inline void log_text(int fd, const char (&text)[N]) {
  log_write(fd, text, N - 1);
}
