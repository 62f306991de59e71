// A recording as an animated PNG (APNG) for documentation: each frame the
// panel received, magnified twice, with the keypad beside it and the keys
// held at that moment lit, for as long as the server's clock kept it on the
// panel (at least 0.2 s and at most 2 s a frame).
#pragma once

#include <cstddef>
#include <string>

#include "recording/recording.h"

namespace replay {

// Writes the APNG to `path`; false with *error. *frames: the pictures it
// holds (equal neighbours are one picture shown longer).
bool write_apng(const rec::Recording &r, const std::string &path, size_t *frames, std::string *error);

}  // namespace replay
