// The checks around every measured run: before it, the panel (and, for a
// path that redraws everything, the frame buffer) holds a frame no screen
// can have; after it, the frame the panel received is compared with one
// made without the path: a golden frame of the tests, or the floor's own.
// So a path or a floor that draws nothing, or sends a stale frame, fails.
#pragma once

#include <string>

#include "bench/bench_paths.h"

namespace bench {

// Untimed, once: reads the golden frames of the paths that have one;
// false, with a message, when one cannot be read.
bool checks_prepare(std::string *error);

// Untimed, before a run: the panel shows the impossible frame, and so does
// the frame buffer when `frame_buffer_too`.
void poison(bool frame_buffer_too);

// Untimed, after a run: empty when the panel shows `path`'s frame, else
// what differs.
std::string frame_fault(const Path &path);

// The same for floor_rows, whose frame is the worked example's golden.
std::string rows_frame_fault();

}  // namespace bench
