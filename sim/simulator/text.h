// Small text encoders for the page's event stream and the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// Standard base64 with padding.
std::string base64(const uint8_t *data, size_t size);

// Bytes as one readable line: printable ASCII as is, the rest as \n, \xHH.
std::string printable(std::string_view bytes);

// For a shell's eval: the text in single quotes, each ' as '\''.
std::string shell_quoted(const std::string &text);

// The FIFO's bytes as lines for /svcctl: each write ends a line (the server
// writes one command at a time, with or without a newline), and so does a
// newline within it; a line as printable() writes it.
std::vector<std::string> fifo_lines(const std::string &bytes);

}  // namespace simulator
