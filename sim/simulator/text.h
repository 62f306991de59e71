// Small text encoders for the page's event stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace simulator {

// A JSON string literal, quotes included; control characters and bytes that
// are not valid UTF-8 are escaped (the latter as \u00XX of the byte).
std::string json_string(std::string_view text);

// Standard base64 with padding.
std::string base64(const uint8_t *data, size_t size);

// Bytes as one readable line: printable ASCII as is, the rest as \n, \xHH.
std::string printable(std::string_view bytes);

}  // namespace simulator
