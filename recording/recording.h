// A recording of a terminal session: everything that reached the server, in
// the order it dealt with it, each with the server's clock then, what the
// server sent (panel frames and other device requests, the clients' packets,
// the service controller's FIFO) and the start state a replay needs (the
// pictures, the flash partitions with the registry and its configuration).
// The file format and its version rule are in docs/recording.md.
//
// A recording is a list of steps: an input (a boot, a key byte, a client's
// connect, bytes or close, a clock step) and the outputs that followed it
// before the server had finished with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rec {

// The format version this code writes, and the newest it reads.
constexpr uint32_t format_version = 1;

enum class Kind : uint8_t {
  // Inputs: each starts a step.
  boot = 1,     // the server was started (first, and again after a reboot)
  key = 2,      // one scan-code byte on the keypad
  connect = 3,  // a client connected
  send = 4,     // bytes a client sent, as it sent them
  close = 5,    // a client closed its connection
  clock = 6,    // the manual clock was moved on by `ms`
  // Outputs of the step they follow.
  frame = 16,   // a whole frame written to the panel (`blob`)
  device = 17,  // any other request to the panel or the GPIO
  packet = 18,  // bytes a client received
  fifo = 19,    // bytes the server wrote to the service controller's FIFO
  hangup = 20,  // the server closed a client's connection
};

enum class Device : uint8_t { panel = 0, gpio = 1 };

struct Event {
  Kind kind = Kind::boot;
  int64_t clock = 0;   // the server's clock, ms since its start, when it happened
  uint32_t conn = 0;   // connect, send, close, packet, hangup: client 1, 2, ... in order of connection
  uint8_t code = 0;    // key: the byte (bit 7 set on a release)
  int64_t ms = 0;      // clock: milliseconds the clock moved on
  uint32_t blob = 0;   // frame: its bytes, an index into Recording::blobs
  Device device = Device::panel;  // device
  uint32_t op = 0;       // frame, device: the request's op (platform/vdev_wire.h)
  uint32_t request = 0;  // frame, device: the ioctl number, 0 for a write
  int32_t result = 0;    // frame, device: the device's reply
  int32_t err = 0;       // frame, device: its errno
  std::vector<uint8_t> bytes;  // send, packet, fifo: the bytes; device: the request's payload
};

// A file of the start state: a terminal path ("usr/etc/icon/title.bmp",
// "dev/syscfg") and its bytes.
struct File {
  std::string path;
  uint32_t blob = 0;
};

struct Recording {
  uint32_t version = format_version;                       // as read; written as format_version
  std::vector<std::pair<std::string, std::string>> meta;    // notes: what made it, the server's settings
  std::vector<File> files;
  std::vector<std::vector<uint8_t>> blobs;                  // frames and files, each stored once
  std::vector<Event> events;

  // The first value of meta key `key`, or `fallback`.
  std::string meta_value(std::string_view key, std::string fallback = {}) const;
};

bool is_input(Kind kind);

// Adds bytes to r.blobs unless equal ones are there; their index. The table
// remembers what r holds so far.
class BlobTable {
 public:
  uint32_t add(Recording &r, std::vector<uint8_t> bytes);

 private:
  std::unordered_multimap<size_t, uint32_t> by_hash_;
};

// The file's bytes.
std::string encode(const Recording &r);
// Reads a file's bytes into *out; false with a message naming the byte
// offset where it went wrong (truncated, altered, a newer format, a bad
// field) in *error.
bool decode(std::string_view bytes, Recording *out, std::string *error);

// Reads or writes a file; false with *error.
bool read_file(const std::string &path, Recording *out, std::string *error);
bool write_file(const std::string &path, const Recording &r, std::string *error);

// The steps: events[input] is the input, events[input + 1 .. end) its
// outputs. Outputs before the first input (there are none in a recording
// this code writes) form no step.
struct Step {
  size_t input = 0;
  size_t end = 0;
};
std::vector<Step> steps(const Recording &r);

// One line for people: "key press 0x05", "client 2 sends 31 bytes", ...
std::string describe(const Event &e);
// A byte string with non-printing bytes as \xHH, at most `max` bytes shown.
std::string printable(const std::vector<uint8_t> &bytes, size_t max = 80);

}  // namespace rec
