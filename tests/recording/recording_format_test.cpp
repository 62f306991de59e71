// The recording file: what is written reads back, the documented layout is
// what the reader takes, and a damaged file is refused with its offset.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "recording/recording.h"

namespace {

// Checks the recording format from both sides: recordings built in memory go through encode and
// decode and are compared field by field, and files put together byte by byte are given to decode
// alone. put32, record and header build those bytes without the writer, so an error made alike in
// writer and reader would still show. Damaged files go through decode_error, which expects a
// refusal and returns its message with the offset. noise_frame makes a 160 by 128 frame of three
// bytes a pixel, with values from 0 to 63, the same for the same seed.
std::vector<uint8_t> noise_frame(unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> f(61440);
  for (uint8_t &b : f) b = static_cast<uint8_t>(gen() & 63);
  return f;
}

// Sets only what every event has; the other fields keep their defaults until the caller fills them
// in.
rec::Event ev(rec::Kind kind, int64_t clock) {
  rec::Event e;
  e.kind = kind;
  e.clock = clock;
  return e;
}

// One event of every kind, two files, notes.
rec::Recording sample() {
  rec::Recording r;
  // The table adds pictures to the recording and returns their index, which files and frame events
  // keep in place of the bytes.
  rec::BlobTable blobs;
  r.meta = {{"made-by", "test"}, {"server-env", "UISVR_LOG_LEVEL=2"}};
  r.files.push_back({"dev/syscfg", blobs.add(r, std::vector<uint8_t>(65536, 0xff))});
  r.files.push_back({"usr/etc/icon/title.bmp", blobs.add(r, {'B', 'M', 1, 2, 3})});
  // An input has to come first: the reader refuses a recording whose first event is an output.
  r.events.push_back(ev(rec::Kind::boot, 0));
  rec::Event frame = ev(rec::Kind::frame, 0);
  frame.blob = blobs.add(r, std::vector<uint8_t>(61440, 0x15));
  frame.op = 1;
  frame.result = 61440;
  r.events.push_back(frame);
  rec::Event dev = ev(rec::Kind::device, 0);
  dev.device = rec::Device::gpio;
  dev.op = 2;
  dev.request = 1;
  // A failed reply, so that a negative result and an error number make the round trip too.
  dev.result = -1;
  dev.err = 5;
  dev.bytes = {7, 0, 0, 0, 1, 0, 0, 0};
  r.events.push_back(dev);
  rec::Event key = ev(rec::Kind::key, 10);
  key.code = 0x85;
  r.events.push_back(key);
  for (rec::Kind k : {rec::Kind::connect, rec::Kind::close, rec::Kind::hangup}) {
    rec::Event c = ev(k, 20);
    c.conn = 3;
    r.events.push_back(c);
  }
  for (rec::Kind k : {rec::Kind::send, rec::Kind::packet}) {
    rec::Event s = ev(k, 30);
    s.conn = 2;
    // Starts with a zero byte, which would cut the data short if it were handled as a C string.
    s.bytes = {0, 5, 'h', 'e', 'l', 'l', 'o'};
    r.events.push_back(s);
  }
  rec::Event clock = ev(rec::Kind::clock, 30);
  clock.ms = 30000;
  r.events.push_back(clock);
  // The clock stood at 30 and moved on by 30000 ms, hence 30030.
  rec::Event fifo = ev(rec::Kind::fifo, 30030);
  fifo.bytes = {'s', 't', 'a', 'r', 't', ' ', 'r', 'e', 'b', 'o', 'o', 't'};
  r.events.push_back(fifo);
  return r;
}

void expect_same(const rec::Recording &a, const rec::Recording &b) {
  EXPECT_EQ(a.meta, b.meta);
  // The sizes are asserted before the loop, which indexes both lists with the same number.
  ASSERT_EQ(a.files.size(), b.files.size());
  for (size_t i = 0; i < a.files.size(); ++i) {
    EXPECT_EQ(a.files[i].path, b.files[i].path);
    // Pictures are compared by content, not by index, so the two recordings may number their blobs
    // differently.
    EXPECT_EQ(a.blobs[a.files[i].blob], b.blobs[b.files[i].blob]);
  }
  ASSERT_EQ(a.events.size(), b.events.size());
  for (size_t i = 0; i < a.events.size(); ++i) {
    const rec::Event &x = a.events[i], &y = b.events[i];
    SCOPED_TRACE("event " + std::to_string(i) + ": " + rec::describe(x));
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.clock, y.clock);
    EXPECT_EQ(x.conn, y.conn);
    EXPECT_EQ(x.code, y.code);
    EXPECT_EQ(x.ms, y.ms);
    EXPECT_EQ(x.device, y.device);
    EXPECT_EQ(x.op, y.op);
    EXPECT_EQ(x.request, y.request);
    EXPECT_EQ(x.result, y.result);
    EXPECT_EQ(x.err, y.err);
    EXPECT_EQ(x.bytes, y.bytes);
    // Only a frame refers to a picture; for other kinds the index says nothing and might not be
    // valid.
    if (x.kind == rec::Kind::frame) {
      EXPECT_EQ(a.blobs[x.blob], b.blobs[y.blob]);
    }
  }
}

void put32(std::string &s, uint32_t v) {
  // Lowest byte first: 1500 is 0x5DC and becomes DC 05 00 00.
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A record as docs/recording.md lays it out, built here without the writer.
std::string record(char type, const std::string &payload) {
  std::string r(1, type);
  put32(r, static_cast<uint32_t>(payload.size()));
  r += payload;
  // The checksum covers the type, the length and the payload. With 1 + 4 bytes before the payload
  // and 4 after it, a record is 9 bytes longer than its payload.
  put32(r, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(r.data()), static_cast<uInt>(r.size()))));
  return r;
}

std::string header(uint32_t version) {
  // 8 bytes of signature and 4 of version, so the first record starts at offset 12 and its payload
  // at 17.
  std::string h = "UISVREC\n";
  put32(h, version);
  return h;
}

std::string decode_error(const std::string &bytes) {
  rec::Recording r;
  std::string error;
  // EXPECT is used because ASSERT needs a function that returns void.
  EXPECT_FALSE(rec::decode(bytes, &r, &error));
  return error;
}

TEST(RecordingFormat, WhatIsWrittenReadsBack) {
  const rec::Recording r = sample();
  rec::Recording back;
  std::string error;
  ASSERT_TRUE(rec::decode(rec::encode(r), &back, &error)) << error;
  EXPECT_EQ(back.version, rec::format_version);
  expect_same(r, back);
}

TEST(RecordingFormat, TheDocumentedLayoutIsWhatTheReaderTakes) {
  // A key press 0x05 at 1500 ms, then a packet "K" to client 1, and a file.
  std::string key;
  // An event starts with its kind in one byte and its clock in eight, low half first; what follows
  // depends on the kind.
  key.push_back(2);
  put32(key, 1500);
  put32(key, 0);
  key.push_back(5);
  std::string packet;
  packet.push_back(18);
  put32(packet, 1500);
  put32(packet, 0);
  put32(packet, 1);
  packet += "K5";
  const std::string picture = "BMpicture";
  std::string blob;
  put32(blob, static_cast<uint32_t>(picture.size()));
  uLongf n = compressBound(picture.size());
  std::string packed(n, '\0');
  // n goes in as the room available and comes back as the compressed length, so only the first n
  // bytes are kept below.
  compress(reinterpret_cast<Bytef *>(packed.data()), &n, reinterpret_cast<const Bytef *>(picture.data()), picture.size());
  blob += packed.substr(0, n);
  std::string file;
  put32(file, 0);
  file += "usr/etc/icon/mute.bmp";
  std::string end;
  // The end record holds the number of events, here the key and the packet.
  put32(end, 2);
  // The blob comes before the file that refers to it, as the reader requires. The note is 7 + 1 +
  // 4 = 12 bytes; the length is given because the literal has a zero inside.
  const std::string bytes = header(1) + record('M', std::string("made-by\0hand", 12)) + record('B', blob) +
                            record('F', file) + record('E', key) + record('E', packet) + record('Z', end);
  rec::Recording r;
  std::string error;
  ASSERT_TRUE(rec::decode(bytes, &r, &error)) << error;
  EXPECT_EQ(r.meta_value("made-by"), "hand");
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0].path, "usr/etc/icon/mute.bmp");
  EXPECT_EQ(std::string(r.blobs[r.files[0].blob].begin(), r.blobs[r.files[0].blob].end()), picture);
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(rec::describe(r.events[0]), "key press 0x05");
  EXPECT_EQ(r.events[0].clock, 1500);
  EXPECT_EQ(rec::describe(r.events[1]), "client 1 receives \"K5\"");
  ASSERT_EQ(rec::steps(r).size(), 1u);
  // The packet is an output of the key press, so both belong to one step, whose end lies one past
  // its last event.
  EXPECT_EQ(rec::steps(r)[0].end, 2u);
}

TEST(RecordingFormat, EqualFramesAreStoredOnce) {
  rec::Recording r;
  rec::BlobTable blobs;
  r.events.push_back(ev(rec::Kind::boot, 0));
  for (int i = 0; i < 40; ++i) {
    rec::Event f = ev(rec::Kind::frame, i);
    f.blob = blobs.add(r, noise_frame(i % 2));  // two pictures, in turn
    r.events.push_back(f);
  }
  // Forty frames were added, but only the seeds 0 and 1 occur.
  EXPECT_EQ(r.blobs.size(), 2u);
  // Noise does not deflate: the file is the two frames and little else.
  EXPECT_LT(rec::encode(r).size(), 3 * 61440u);
  // A plain frame deflates to a small part of its size.
  rec::Recording plain;
  plain.events.push_back(ev(rec::Kind::boot, 0));
  rec::Event f = ev(rec::Kind::frame, 0);
  // The table can be a temporary: the picture is kept in the recording, and only its index is
  // needed afterwards.
  f.blob = rec::BlobTable().add(plain, std::vector<uint8_t>(61440, 0x3f));
  plain.events.push_back(f);
  EXPECT_LT(rec::encode(plain).size(), 1000u);
}

TEST(RecordingFormat, EveryCutOfTheFileIsRefusedWithItsOffset) {
  const std::string bytes = rec::encode(sample());
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::string error = decode_error(bytes.substr(0, n));
    ASSERT_EQ(error.rfind("offset ", 0), 0u) << "cut at " << n << ": " << error;
    // A cut below 12 bytes falls inside the header, where the message may be a different one.
    if (n >= 12) {
      EXPECT_NE(error.find("truncated"), std::string::npos) << "cut at " << n << ": " << error;
    }
  }
}

TEST(RecordingFormat, AnAlteredByteIsFoundInItsRecord) {
  const std::string bytes = rec::encode(sample());
  // Walk the records; alter the last byte of each payload.
  for (size_t at = 12; at < bytes.size();) {
    uint32_t length = 0;
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into the higher
    // bits.
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1 + i])) << (8 * i);
    std::string altered = bytes;
    // The payload starts at at + 5, so its last byte is at at + 4 + length. The length field stays
    // intact and the reader gets as far as the checksum.
    altered[at + 4 + length] ^= 0x01;
    EXPECT_EQ(decode_error(altered), "offset " + std::to_string(at) +
                                         ": the record's checksum does not match: the file was altered");
    // Type and length, payload, checksum: a record at 12 with 4 bytes of payload is followed by
    // one at 25.
    at += 5 + length + 4;
  }
}

TEST(RecordingFormat, BadFilesAreNamedForWhatIsWrong) {
  std::string end0;
  put32(end0, 0);
  std::string bad_blob_ref;
  put32(bad_blob_ref, 7);
  bad_blob_ref += "dev/fla5";
  std::string output_first;
  output_first.push_back(19);
  put32(output_first, 0);
  put32(output_first, 0);
  // The offsets follow from the layout: 12 is the first record, 17 its payload, and 25 the end of
  // a file with only an end record, 12 + 5 + 4 + 4. Type 81 is the character 'Q'.
  const struct {
    std::string bytes, error;
  } cases[] = {
      {"GIF89a......", "offset 0: not a recording"},
      {header(2) + record('Z', end0), "offset 8: format version 2 is newer than this reader's (1)"},
      {header(0), "offset 8: format version 0 does not exist"},
      {header(1) + record('Q', ""), "offset 12: record type 81 is not of format version 1"},
      {header(1) + record('F', bad_blob_ref), "offset 17: blob 7 is not stored before it"},
      {header(1) + record('E', output_first), "offset 17: the first event is not an input"},
      {header(1) + record('Z', end0) + "x", "offset 25: 1 bytes after the end record"},
      {header(1) + record('M', "no zero"), "offset 17: a note without the zero byte"},
  };
  for (const auto &c : cases) {
    const std::string error = decode_error(c.bytes);
    // Only the start of the message is compared, so it may go on with more detail.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
