// Real allocation failures for tests: the process's data and address-space
// limits are lowered to nothing and the heap's free blocks taken, so that
// the next malloc of more than a few hundred bytes fails for real; the
// limits and the blocks are given back at the end of the hog's scope.
// Between take_all() and that end, the test itself must not allocate.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <vector>

namespace uitest {

// Holds every block it can get while the limit stands, then gives them back.
struct heap_hog {
  std::vector<void *> blocks;
  rlimit saved_data{}, saved_as{};
  bool limited = false;

  heap_hog() { blocks.reserve(1 << 20); }
  // True when the limits hold here (an emulator may not apply them).
  bool take_all() {
    if (getrlimit(RLIMIT_DATA, &saved_data) != 0 || getrlimit(RLIMIT_AS, &saved_as) != 0) return false;
    rlimit low_data = saved_data, low_as = saved_as;
    low_data.rlim_cur = 0;  // no more heap (brk)
    low_as.rlim_cur = 0;    // and no new mappings
    limited = true;
    if (setrlimit(RLIMIT_DATA, &low_data) != 0 || setrlimit(RLIMIT_AS, &low_as) != 0) return false;
    void *probe = malloc(1 << 20);
    if (probe != nullptr) {
      free(probe);
      return false;
    }
    while (blocks.size() < blocks.capacity()) {
      void *b = malloc(1024);
      if (b == nullptr) break;
      blocks.push_back(b);
    }
    return true;
  }
  ~heap_hog() {
    if (limited) {
      setrlimit(RLIMIT_AS, &saved_as);
      setrlimit(RLIMIT_DATA, &saved_data);
    }
    for (void *b : blocks) free(b);
  }
  heap_hog(const heap_hog &) = delete;
  heap_hog &operator=(const heap_hog &) = delete;
};

}  // namespace uitest
