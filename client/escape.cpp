// Escapes of command-line payloads and of shown bytes.
#include "client/escape.h"

#include <cstdio>

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `at` is the offset of the escape's backslash in the input. Returning -1 lets a caller report and
// leave in one statement.
int fail(std::string *error, std::string message, size_t at) {
  if (error != nullptr) *error = message + " at offset " + std::to_string(at);
  return -1;
}

}  // namespace

int uiclient_unescape(std::string_view in, std::string *out, std::string *error) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out->push_back(in[i]);
      continue;
    }
    if (i + 1 == in.size()) return fail(error, "backslash at the end", i);
    char c = in[++i];
    switch (c) {
      case 'n': out->push_back('\n'); break;
      case 't': out->push_back('\t'); break;
      case '\\': out->push_back('\\'); break;
      case '"': out->push_back('"'); break;
      case '0': out->push_back('\0'); break;
      case 'x': {
        // `i` is on the 'x' here. A digit beyond the end of the input counts as -1, so a cut-off
        // "\x4" fails like a wrong digit.
        int hi = i + 1 < in.size() ? hex_value(in[i + 1]) : -1;
        int lo = i + 2 < in.size() ? hex_value(in[i + 2]) : -1;
        if (hi < 0 || lo < 0) return fail(error, "\\x needs two hexadecimal digits", i - 1);
        // For \x41 this is 4 * 16 + 1 = 65, the byte 'A'.
        out->push_back(static_cast<char>(hi * 16 + lo));
        // Moves to the second digit; the loop's own step then goes past it.
        i += 2;
        break;
      }
      default:
        // The unknown character is escaped itself, so a control byte such as 0x01 appears in the
        // message as \x01.
        return fail(error, "unknown escape \\" + uiclient_escape(std::string_view(&in[i], 1)), i - 1);
    }
  }
  return 0;
}

std::string uiclient_escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Where plain char is signed, a byte such as 0xC1 would be negative and print as ffffffc1;
    // unsigned, it gives \xc1.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u >= 0x20 && u < 0x7f) {
      out.push_back(c);
    } else {
      char hex[5];
      snprintf(hex, sizeof(hex), "\\x%02x", u);
      out += hex;
    }
  }
  return out;
}
