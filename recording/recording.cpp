// Writing a recording, and what the reader and writer share.
#include "recording/recording.h"

#include <zlib.h>

#include <cstring>
#include <functional>

#include "recording/wire.h"

namespace rec {

namespace {

void put8(std::string &out, uint8_t v) { out.push_back(static_cast<char>(v)); }

// Lowest byte first, whatever the host's byte order: 258 (0x102) becomes 02 01 00 00.
void put32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void put64(std::string &out, int64_t value) {
  // Shifting the unsigned form gives the two's complement bytes of a negative value too: -1
  // becomes eight FF bytes.
  const auto v = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void put_bytes(std::string &out, const std::vector<uint8_t> &bytes) {
  out.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// One record: type, length, payload, and the CRC-32 of the three.
void put_record(std::string &out, uint8_t type, const std::string &payload) {
  // The checksum starts at this record, not at the start of the file. A payload of 4 bytes makes a
  // record of 1 + 4 + 4 + 4 = 13 bytes.
  const size_t from = out.size();
  put8(out, type);
  put32(out, static_cast<uint32_t>(payload.size()));
  out += payload;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(out.data() + from), static_cast<uInt>(out.size() - from));
  put32(out, static_cast<uint32_t>(crc));
}

// The unpacked size goes in front of the deflated bytes so that the reader can check it against
// its limits and allocate the exact buffer before inflating.
std::string blob_payload(const std::vector<uint8_t> &bytes) {
  std::string p;
  put32(p, static_cast<uint32_t>(bytes.size()));
  uLongf packed = compressBound(static_cast<uLong>(bytes.size()));
  std::string deflated(packed, '\0');
  compress2(reinterpret_cast<Bytef *>(deflated.data()), &packed, bytes.data(), static_cast<uLong>(bytes.size()),
            Z_BEST_COMPRESSION);
  // compressBound gave the worst-case size; compress2 has replaced it with the size really used,
  // so the unused tail is cut off.
  deflated.resize(packed);
  return p + deflated;
}

// Kind and clock take the first 9 bytes, then come the kind's own fields. Their order and widths
// must match Reader::event_fields. A byte string carries no length of its own: it comes last and
// runs to the end of the record.
std::string event_payload(const Event &e) {
  std::string p;
  put8(p, static_cast<uint8_t>(e.kind));
  put64(p, e.clock);
  switch (e.kind) {
    case Kind::boot:
      break;
    case Kind::key:
      put8(p, e.code);
      break;
    case Kind::connect:
    case Kind::close:
    case Kind::hangup:
      put32(p, e.conn);
      break;
    case Kind::send:
    case Kind::packet:
      put32(p, e.conn);
      put_bytes(p, e.bytes);
      break;
    case Kind::clock:
      put64(p, e.ms);
      break;
    case Kind::frame:
      put32(p, e.blob);
      put32(p, e.op);
      put32(p, e.request);
      // The cast keeps the bits, so -1 is stored as FF FF FF FF and Cursor::i32 turns it back into
      // -1.
      put32(p, static_cast<uint32_t>(e.result));
      put32(p, static_cast<uint32_t>(e.err));
      break;
    case Kind::device:
      put8(p, static_cast<uint8_t>(e.device));
      put32(p, e.op);
      put32(p, e.request);
      put32(p, static_cast<uint32_t>(e.result));
      put32(p, static_cast<uint32_t>(e.err));
      put_bytes(p, e.bytes);
      break;
    case Kind::fifo:
      put_bytes(p, e.bytes);
      break;
  }
  return p;
}

}  // namespace

// Depends on the numbering of Kind: a new input needs a value below 16, the value of frame, or
// steps() would take it for an output.
bool is_input(Kind kind) { return static_cast<uint8_t>(kind) < static_cast<uint8_t>(Kind::frame); }

std::string Recording::meta_value(std::string_view key, std::string fallback) const {
  for (const auto &[k, v] : meta)
    if (k == key) return v;
  return fallback;
}

// The table must have been filled from this same r, since its indices are looked up in r.blobs.
uint32_t BlobTable::add(Recording &r, std::vector<uint8_t> bytes) {
  const size_t hash = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
  auto [from, to] = by_hash_.equal_range(hash);
  // Different bytes can share a hash, so a match counts only when the bytes are equal; the
  // multimap keeps both entries under that hash.
  for (auto it = from; it != to; ++it)
    if (r.blobs[it->second] == bytes) return it->second;
  const auto index = static_cast<uint32_t>(r.blobs.size());
  r.blobs.push_back(std::move(bytes));
  by_hash_.emplace(hash, index);
  return index;
}

// Blobs are written before the files and events that name them, because the reader refuses an
// index it has not stored yet. The end record carries the number of events, by which the reader
// notices lost ones.
std::string encode(const Recording &r) {
  std::string out(wire::magic, sizeof wire::magic);
  put32(out, format_version);
  // The one-character string is needed because a "\0" literal would append nothing. The reader
  // splits at the first zero byte, so a key must not contain one, while a value may.
  for (const auto &[key, value] : r.meta) put_record(out, wire::meta, key + std::string(1, '\0') + value);
  for (const std::vector<uint8_t> &b : r.blobs) put_record(out, wire::blob, blob_payload(b));
  for (const File &f : r.files) {
    std::string p;
    put32(p, f.blob);
    put_record(out, wire::file, p + f.path);
  }
  for (const Event &e : r.events) put_record(out, wire::event, event_payload(e));
  std::string count;
  put32(count, static_cast<uint32_t>(r.events.size()));
  put_record(out, wire::end, count);
  return out;
}

// For the events key, frame, device, key the result is {0, 3} and {3, 4}: an input opens a step
// that ends after itself, and each output moves the end of the last step on by one.
std::vector<Step> steps(const Recording &r) {
  std::vector<Step> out;
  for (size_t i = 0; i < r.events.size(); ++i) {
    if (is_input(r.events[i].kind)) out.push_back({i, i + 1});
    else if (!out.empty()) out.back().end = i + 1;
  }
  return out;
}

}  // namespace rec
