// Small text encoders for the page's event stream and the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace simulator {

// Standard base64 with padding.
std::string base64(const uint8_t *data, size_t size);

// Bytes as one readable line: printable ASCII as is, the rest as \n, \xHH.
std::string printable(std::string_view bytes);

}  // namespace simulator
