// The automation routes' key and number arguments: a key by name
// (sim/key_names.h) or by its press code.
#pragma once

#include <cstdint>
#include <string_view>

#include "sim/key_names.h"

namespace simulator {

// A key named by `name` (case-insensitive, one of sim::key_names()) or given by
// its press code as `code` (decimal or 0x hex, 0 to 0x7f); exactly one of
// the two is non-empty. 0 and the press code in *out, or -1.
int parse_key(std::string_view name, std::string_view code, uint8_t *out);

// A whole number of decimal digits from min to max; 0, or -1 when the text
// is not one.
int parse_number(std::string_view text, int64_t min, int64_t max, int64_t *out);

}  // namespace simulator
