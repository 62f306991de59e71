// The largest single request to operator new since the last reset, so a test
// can check that a reader of untrusted headers asks for no more memory than
// the file it reads can fill. The test binary's operator new records it.
#pragma once

#include <cstddef>

namespace pictest {

void reset_largest_allocation();
size_t largest_allocation();

}  // namespace pictest
