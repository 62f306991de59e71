// The part of the C library that the statically linked server brings its own
// of: glibc's assertion message draws in translated messages, locales and
// character set conversion (which load modules at run time), about 30 kB of a
// static server. Linked only into the static server; a dynamic one uses the
// shared C library's. The allocator stays glibc's in every build, with its
// integrity checks.
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

extern "C" {

// glibc's message, word for word: "prog: file:line: function: Assertion
// `expr' failed.", then abort.
void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept {
  char number[12];
  int at = sizeof number;
  do {
    number[--at] = char('0' + line % 10);
    line /= 10;
  } while (line != 0 && at > 0);
  const char *parts[] = {program_invocation_short_name, ": ", file, ":", nullptr, ": ",
                         function != nullptr ? function : "", function != nullptr ? ": " : "",
                         "Assertion `", assertion, "' failed.\n"};
  for (const char *part : parts) {
    if (part == nullptr) (void)!write(STDERR_FILENO, number + at, sizeof number - at);
    else (void)!write(STDERR_FILENO, part, strlen(part));
  }
  abort();
}

}  // extern "C"
