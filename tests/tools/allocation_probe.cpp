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
// gtest allocates some of its records with the nothrow form (as of 1.14):
// it must come from the same heap that the plain delete above returns to.
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  if (size > largest) largest = size;
  return std::malloc(size ? size : 1);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace pictest {

void reset_largest_allocation() { largest = 0; }
size_t largest_allocation() { return largest; }

}  // namespace pictest
