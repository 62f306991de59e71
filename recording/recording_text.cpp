// Recordings for people (one line per event) and on disk.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "recording/recording.h"

namespace rec {

namespace {

// The mask keeps the result at two digits: 5 gives "05" and 0x1ff gives "ff".
std::string hex2(unsigned v) {
  char text[8];
  snprintf(text, sizeof text, "%02x", v & 0xffu);
  return text;
}

const char *device_name(Device d) { return d == Device::gpio ? "GPIO" : "panel"; }

// Empty for a result of 0 or more, so describe can append it without a test; below 0 the text
// comes from err, not from the result.
std::string reply_text(const Event &e) {
  if (e.result >= 0) return "";
  return " (failed: " + std::string(strerror(e.err)) + ")";
}

}  // namespace

// max counts bytes read, not characters written: 40 zero bytes become 160 characters. Doubling a
// backslash keeps a backslash and an n in the data apart from the escape for a line feed.
std::string printable(const std::vector<uint8_t> &bytes, size_t max) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < max; ++i) {
    const uint8_t b = bytes[i];
    if (b == '\n') out += "\\n";
    else if (b == '\\') out += "\\\\";
    else if (b >= 0x20 && b < 0x7f) out.push_back(static_cast<char>(b));
    else out += "\\x" + hex2(b);
  }
  if (bytes.size() > max) out += "...";
  return out;
}

std::string describe(const Event &e) {
  const std::string conn = "client " + std::to_string(e.conn);
  switch (e.kind) {
    case Kind::boot:
      return "the server starts";
    case Kind::key:
      // Bit 7 tells a release from a press and stays in the printed code: 0x11 reads "key press
      // 0x11", 0x91 "key release 0x91".
      return std::string(e.code & 0x80 ? "key release 0x" : "key press 0x") + hex2(e.code);
    case Kind::connect:
      return conn + " connects";
    case Kind::send:
      return conn + " sends " + std::to_string(e.bytes.size()) + " bytes \"" + printable(e.bytes, 40) + "\"";
    case Kind::close:
      return conn + " closes";
    case Kind::clock:
      return "the clock moves on " + std::to_string(e.ms) + " ms";
    case Kind::frame:
      return "a panel frame" + reply_text(e);
    case Kind::device:
      // op 1 is a write and shows no request number; otherwise the number follows in decimal, as
      // in "panel ioctl 7 of 4 bytes".
      return std::string(device_name(e.device)) + (e.op == 1 ? " write" : " ioctl ") +
             (e.op == 1 ? "" : std::to_string(e.request)) + " of " + std::to_string(e.bytes.size()) + " bytes" +
             reply_text(e);
    case Kind::packet:
      return conn + " receives \"" + printable(e.bytes, 40) + "\"";
    case Kind::fifo:
      return "the FIFO receives \"" + printable(e.bytes, 40) + "\"";
    case Kind::hangup:
      return "the server closes " + conn;
  }
  // Reached when kind holds a number that none of the cases names.
  return "an event of kind " + std::to_string(static_cast<int>(e.kind));
}

bool read_file(const std::string &path, Recording *out, std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path + ": " + strerror(errno);
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // decode leaves its reason in *error; the path is put before it so that the message names the
  // file.
  if (decode(bytes.str(), out, error)) return true;
  *error = path + ": " + *error;
  return false;
}

bool write_file(const std::string &path, const Recording &r, std::string *error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = encode(r);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so that a write that fails only then, as on a full disk,
  // still shows in the test below.
  out.close();
  if (out) return true;
  *error = "cannot write " + path + ": " + strerror(errno);
  return false;
}

}  // namespace rec
