// One step's outputs, as recorded and as replayed, compared.
#pragma once

#include <string>
#include <vector>

#include "recording/recording.h"

namespace replay {

struct Difference {
  bool found = false;
  std::string what;  // "frame 12 differs: 1 pixel, the first at ..."
  // For a frame: both, to be written as PNG (61440 bytes each).
  std::vector<uint8_t> recorded_frame, replayed_frame;
};

// `recorded`: the step's outputs from the recording (frames by blob);
// `replayed`: what the server sent (frames with their bytes). `frames`
// counts the frames of the replay so far, for the message, and is moved on.
Difference compare_step(const rec::Recording &r, const std::vector<rec::Event> &recorded,
                        const std::vector<rec::Event> &replayed, size_t *frames, size_t *packet_bytes);

// The frames' difference: differing pixels in red over a dimmed copy of
// `replayed`; their count in *differ.
std::vector<uint8_t> frame_difference(const std::vector<uint8_t> &recorded, const std::vector<uint8_t> &replayed,
                                      int *differ);

}  // namespace replay
