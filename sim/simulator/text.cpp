/*
 * Stateless encoders that build their result byte by byte; fifo_lines splits first and then
 * escapes, so printable never sees its newlines.
 */
#include "sim/simulator/text.h"

#include <cstdio>

namespace simulator {

std::string base64(const uint8_t *data, size_t size) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < size; i += 3) {
    uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    for (int shift : {18, 12, 6, 0}) out += digits[(v >> shift) & 63];
  }
  if (i < size) {
    // One byte left gives two digits and "==", two give three and "=".
    uint32_t v = uint32_t{data[i]} << 16 | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < size ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string printable(std::string_view bytes) {
  std::string out;
  char buf[8];
  // Unsigned, since a signed 0x80 would sign-extend and print as ffffff80.
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      // Doubled, so a backslash followed by n differs from an escaped newline.
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      snprintf(buf, sizeof(buf), "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

std::string shell_quoted(const std::string &text) {
  std::string out = "'";
  // it's becomes 'it'\''s': close, escaped quote, reopen.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> fifo_lines(const std::string &bytes) {
  std::vector<std::string> lines;
  std::string line;
  // The added newline ends an unterminated last line; empty lines are dropped, so "a\n\nb" gives a
  // and b.
  for (char c : bytes + "\n") {
    if (c != '\n') {
      line += c;
    } else if (!line.empty()) {
      lines.push_back(printable(line));
      line.clear();
    }
  }
  return lines;
}

}  // namespace simulator
