// Replaces the global operator new and delete of the test binary (kept in a
// file of their own, away from any caller).
#include "tests/tools/allocation_probe.h"

#include <cstdlib>
#include <new>

namespace {
size_t largest = 0;
}

void *operator new(size_t size) {
  if (size > largest) largest = size;
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

namespace pictest {

void reset_largest_allocation() { largest = 0; }
size_t largest_allocation() { return largest; }

}  // namespace pictest
