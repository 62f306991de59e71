// Parts of the C library that the statically linked server brings its own
// of: glibc's allocator and its assertion message each draw in much of the
// library (the allocator's statistics printing: stdio and wide-character
// output; the assertion message: translated messages, locales and character
// set conversion, which load modules at run time). Linked only into the
// static server; a dynamic one uses the shared C library's.
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "runtime/heap.h"

extern "C" {

void *malloc(size_t size) noexcept { return heap_alloc(size); }
void free(void *block) noexcept { heap_free(block); }
void *calloc(size_t count, size_t size) noexcept { return heap_calloc(count, size); }
void *realloc(void *block, size_t size) noexcept { return heap_realloc(block, size); }
void *memalign(size_t alignment, size_t size) noexcept { return heap_aligned(alignment, size); }
void *aligned_alloc(size_t alignment, size_t size) noexcept { return heap_aligned(alignment, size); }
void *valloc(size_t size) noexcept { return heap_aligned(size_t(getpagesize()), size); }
void *pvalloc(size_t size) noexcept {
  const size_t page = size_t(getpagesize());
  return heap_aligned(page, (size + page - 1) & ~(page - 1));
}
size_t malloc_usable_size(void *block) noexcept { return heap_usable_size(block); }

int posix_memalign(void **out, size_t alignment, size_t size) noexcept {
  if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  const int saved = errno;  // posix_memalign reports through its result only
  void *block = heap_aligned(alignment, size);
  errno = saved;
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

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
