// The byte layout of a recording file (docs/recording.md), shared by the
// writer and the reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rec::wire {

constexpr char magic[8] = {'U', 'I', 'S', 'V', 'R', 'E', 'C', '\n'};
constexpr size_t header_bytes = 12;  // magic, u32 version
constexpr size_t record_head = 5;    // u8 type, u32 length
constexpr size_t record_tail = 4;    // u32 CRC-32 of type, length and payload

// Record types.
constexpr uint8_t meta = 'M';   // key, a zero byte, value
constexpr uint8_t blob = 'B';   // u32 size, then the bytes deflated (zlib format)
constexpr uint8_t file = 'F';   // u32 blob, then the terminal path
constexpr uint8_t event = 'E';  // u8 kind, i64 clock, the kind's fields
constexpr uint8_t end = 'Z';    // u32 number of events; the last record

// Bounds the reader holds a file to, so that no field asks for more memory
// than a real session could use.
constexpr uint32_t max_record = 64u << 20;  // bytes of one record's payload
constexpr uint32_t max_blob = 16u << 20;    // bytes of one blob, inflated
constexpr uint64_t max_blob_total = 1ull << 30;  // all blobs, inflated

}  // namespace rec::wire
