// Files of a device root: the flash partition images (regular files of fixed
// size, which the device layer never extends) and whole-file reads and writes
// for the tests. All throw std::system_error on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Creates, or replaces, an image of `size` bytes, each `fill`.
void make_partition(const std::string &path, size_t size, uint8_t fill = 0);

std::vector<uint8_t> read_file(const std::string &path);
void write_file(const std::string &path, const std::vector<uint8_t> &data);

}  // namespace sim
