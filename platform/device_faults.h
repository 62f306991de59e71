// Fault injection into the device layer, for tests: not used by the server.
#pragma once

#include <cstddef>

// Fault injection for tests: after `writes` more successful writes to
// partition images, every further write fails with EIO, as if the power had
// gone; a negative value lifts the limit. The first write that fails is cut
// inside, as a power cut in the middle of programming it: its first
// `partial` bytes reach the image, and the rest of its range keeps its old
// bytes, or reads 0xFF (erased) when `erase_rest` is set.
void dev_limit_image_writes(long writes, size_t partial = 0, bool erase_rest = false);
