// Reading a recording: every length checked against what the file holds,
// every record's checksum, the format version; each failure names its byte
// offset.
#include <zlib.h>

#include <cstring>

#include "recording/recording.h"
#include "recording/wire.h"

namespace rec {

namespace {

// Bounds-checked reading of one span of the file; `base` is the span's
// offset in the file, for the messages.
struct Cursor {
  // A view, not a copy: the cursor and the pointers take() hands out are valid only as long as the
  // caller's bytes.
  std::string_view bytes;
  size_t base = 0;
  // Never passes bytes.size(), because take() checks first; otherwise the subtraction in left()
  // would wrap to a huge number.
  size_t at = 0;

  size_t left() const { return bytes.size() - at; }
  size_t offset() const { return base + at; }
  // All or nothing: when fewer than n bytes are left, neither the position nor *p changes.
  bool take(size_t n, const uint8_t **p) {
    if (left() < n) return false;
    *p = reinterpret_cast<const uint8_t *>(bytes.data()) + at;
    at += n;
    return true;
  }
  bool u8(uint8_t *v) {
    const uint8_t *p;
    if (!take(1, &p)) return false;
    *v = p[0];
    return true;
  }
  // Counterpart of put32. Each byte is widened before the shift, since a byte shifted by 24 as a
  // plain int could run into the sign bit.
  bool u32(uint32_t *v) {
    const uint8_t *p;
    if (!take(4, &p)) return false;
    *v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
    return true;
  }
  bool i32(int32_t *v) {
    uint32_t u;
    if (!u32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool i64(int64_t *v) {
    // The low half comes first, as put64 writes it.
    uint32_t lo, hi;
    if (!u32(&lo) || !u32(&hi)) return false;
    *v = static_cast<int64_t>(static_cast<uint64_t>(hi) << 32 | lo);
    return true;
  }
  // Takes what is left, possibly nothing, and moves to the end, so left() is 0 afterwards.
  std::vector<uint8_t> rest() {
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data()) + at;
    std::vector<uint8_t> v(p, p + left());
    at = bytes.size();
    return v;
  }
};

// Appends checked records to *r. Its methods return false once a failure has been described
// through fail(), and callers pass that on without a message of their own.
struct Reader {
  Recording *r;
  std::string *error;
  // Runs over all blobs of the file, in 64 bits so that adding 32-bit sizes does not wrap before
  // the limit is compared.
  uint64_t blob_total = 0;

  // The result is always false, so a caller can report and leave in one return statement; a null
  // error just drops the text.
  bool fail(size_t offset, const std::string &what) {
    if (error != nullptr) *error = "offset " + std::to_string(offset) + ": " + what;
    return false;
  }
  bool blob_index(Cursor &c, uint32_t *index) {
    // Kept before the read so that the message points at the start of the number, not behind it.
    const size_t at = c.offset();
    if (!c.u32(index)) return fail(at, "the record ends inside a blob number");
    // Only blobs read so far count: after three blobs the indices 0 to 2 are valid and 3 is
    // refused.
    if (*index >= r->blobs.size())
      return fail(at, "blob " + std::to_string(*index) + " is not stored before it (" +
                          std::to_string(r->blobs.size()) + " so far)");
    return true;
  }
  bool meta(Cursor &c);
  bool blob(Cursor &c);
  bool file(Cursor &c);
  bool event(Cursor &c);
  bool event_fields(Cursor &c, Event &e);
  bool record(uint8_t type, Cursor &c);
};

bool Reader::meta(Cursor &c) {
  const std::string_view p = c.bytes;
  const size_t zero = p.find('\0');
  if (zero == std::string_view::npos) return fail(c.base, "a note without the zero byte after its name");
  r->meta.emplace_back(std::string(p.substr(0, zero)), std::string(p.substr(zero + 1)));
  return true;
}

bool Reader::blob(Cursor &c) {
  uint32_t size = 0;
  if (!c.u32(&size)) return fail(c.base, "a blob without its size");
  // Both limits are checked before the buffer is allocated, so a false size field cannot ask for
  // more memory than they allow.
  if (size > wire::max_blob)
    return fail(c.base, "a blob of " + std::to_string(size) + " bytes, over the " +
                            std::to_string(wire::max_blob) + " a recording may hold");
  blob_total += size;
  if (blob_total > wire::max_blob_total) return fail(c.base, "the blobs add up to more than a recording may hold");
  std::vector<uint8_t> out(size);
  uLongf got = size;
  const uint8_t *packed = nullptr;
  const size_t n = c.left();
  c.take(n, &packed);
  const int z = uncompress(out.data(), &got, packed, static_cast<uLong>(n));
  // A stream longer than the buffer makes uncompress fail, while a shorter one returns Z_OK with
  // got below size, so both conditions are needed. The offset skips the 4-byte size and names the
  // start of the deflated data.
  if (z != Z_OK || got != size)
    return fail(c.base + 4, "a blob that does not inflate to its " + std::to_string(size) + " bytes (" +
                                (z == Z_OK ? std::to_string(got) + " bytes" : std::string(zError(z))) + ")");
  r->blobs.push_back(std::move(out));
  return true;
}

bool Reader::file(Cursor &c) {
  File f;
  if (!blob_index(c, &f.blob)) return false;
  const std::vector<uint8_t> path = c.rest();
  f.path.assign(path.begin(), path.end());
  if (f.path.empty()) return fail(c.base + 4, "a file without a path");
  r->files.push_back(std::move(f));
  return true;
}

bool Reader::event_fields(Cursor &c, Event &e) {
  // The reads are chained with &&, so the first short field stops the rest and leaves ok false for
  // the common check after the switch.
  bool ok = true;
  switch (e.kind) {
    case Kind::boot:
      break;
    case Kind::key:
      ok = c.u8(&e.code);
      break;
    case Kind::connect:
    case Kind::close:
    case Kind::hangup:
      ok = c.u32(&e.conn);
      break;
    case Kind::send:
    case Kind::packet:
      ok = c.u32(&e.conn);
      e.bytes = c.rest();
      break;
    case Kind::clock:
      ok = c.i64(&e.ms);
      break;
    case Kind::frame:
      // Returns at once because blob_index has already written the exact reason; going on to the
      // check below would replace it with the general message.
      if (!blob_index(c, &e.blob)) return false;
      ok = c.u32(&e.op) && c.u32(&e.request) && c.i32(&e.result) && c.i32(&e.err);
      break;
    case Kind::device: {
      uint8_t device = 0;
      ok = c.u8(&device) && c.u32(&e.op) && c.u32(&e.request) && c.i32(&e.result) && c.i32(&e.err);
      // The byte is checked before it becomes a Device. It sits at offset 9 of the payload, after
      // 1 byte of kind and 8 of clock.
      if (ok && device > static_cast<uint8_t>(Device::gpio))
        return fail(c.base + 9, "device " + std::to_string(device) + " is not the panel (0) or the GPIO (1)");
      e.device = static_cast<Device>(device);
      e.bytes = c.rest();
      break;
    }
    case Kind::fifo:
      e.bytes = c.rest();
      break;
    default:
      return fail(c.base, "event kind " + std::to_string(static_cast<int>(e.kind)) + " is not of format version " +
                              std::to_string(format_version));
  }
  if (!ok) return fail(c.offset(), "the event ends before its fields do");
  // Kinds of fixed size must end exactly here: a key event has 1 + 8 + 1 = 10 bytes, and an
  // eleventh is an error. Kinds that end in a byte string have used up everything through rest().
  if (c.left() != 0) return fail(c.offset(), std::to_string(c.left()) + " bytes after the event's fields");
  return true;
}

bool Reader::event(Cursor &c) {
  uint8_t kind = 0;
  Event e;
  if (!c.u8(&kind) || !c.i64(&e.clock)) return fail(c.base, "an event without its kind and clock");
  // Kind has a fixed underlying type, so it can hold an unknown number until the default case of
  // event_fields refuses it.
  e.kind = static_cast<Kind>(kind);
  if (!event_fields(c, e)) return false;
  // Comes after event_fields because is_input only compares with 16 and would accept unused
  // numbers such as 7.
  if (r->events.empty() && !is_input(e.kind)) return fail(c.base, "the first event is not an input");
  r->events.push_back(std::move(e));
  return true;
}

// The end record does not come here, since decode() handles it. The cursor's base is the payload,
// so the record's own offset lies record_head bytes before it.
bool Reader::record(uint8_t type, Cursor &c) {
  switch (type) {
    case wire::meta:
      return meta(c);
    case wire::blob:
      return blob(c);
    case wire::file:
      return file(c);
    case wire::event:
      return event(c);
    default:
      return fail(c.base - wire::record_head,
                  "record type " + std::to_string(type) + " is not of format version " + std::to_string(format_version));
  }
}

bool read_header(Cursor &c, Reader &rd) {
  const uint8_t *p;
  if (!c.take(sizeof wire::magic, &p) || memcmp(p, wire::magic, sizeof wire::magic) != 0)
    return rd.fail(0, "not a recording (it does not start with \"UISVREC\\n\")");
  uint32_t version = 0;
  if (!c.u32(&version)) return rd.fail(8, "truncated: the format version is cut off");
  if (version == 0) return rd.fail(8, "format version 0 does not exist");
  if (version > format_version)
    return rd.fail(8, "format version " + std::to_string(version) + " is newer than this reader's (" +
                          std::to_string(format_version) + "): read it with a newer uisvr-replay");
  rd.r->version = version;
  return true;
}

}  // namespace

// Reads into a local recording and moves it to *out only after the end record has been checked, so
// a failure leaves *out as it was.
bool decode(std::string_view bytes, Recording *out, std::string *error) {
  Recording r;
  Reader rd{&r, error};
  Cursor c{bytes};
  if (!read_header(c, rd)) return false;
  for (;;) {
    const size_t at = c.offset();
    uint8_t type = 0;
    uint32_t length = 0;
    // Only an end record leaves the loop, so a file cut exactly between two records is still
    // noticed.
    if (c.left() == 0) return rd.fail(at, "truncated: the file ends without its end record");
    if (!c.u8(&type) || !c.u32(&length))
      return rd.fail(at, "truncated: a record's header is cut off (" + std::to_string(bytes.size() - at) + " of " +
                             std::to_string(wire::record_head) + " bytes)");
    if (length > wire::max_record)
      return rd.fail(at + 1, "a record of " + std::to_string(length) + " bytes, over the " +
                                 std::to_string(wire::max_record) + " a record may have");
    // The sum is formed as size_t, so a large length does not wrap. Once this has passed, the two
    // takes below cannot fail.
    if (c.left() < size_t{length} + wire::record_tail)
      return rd.fail(at, "truncated: a record of " + std::to_string(length) + " bytes and its checksum, " +
                             std::to_string(c.left()) + " bytes left");
    const uint8_t *payload = nullptr, *tail = nullptr;
    c.take(length, &payload);
    c.take(wire::record_tail, &tail);
    // Covers the type, length and payload, the same span put_record sums, and is compared before
    // the payload is interpreted.
    const uLong want = crc32(0, reinterpret_cast<const Bytef *>(bytes.data() + at), wire::record_head + length);
    Cursor crc{std::string_view(reinterpret_cast<const char *>(tail), 4)};
    uint32_t got = 0;
    crc.u32(&got);
    if (got != static_cast<uint32_t>(want)) return rd.fail(at, "the record's checksum does not match: the file was altered");
    // The body ends with the payload, so a record's reader cannot run on into the checksum or the
    // next record. Its base turns positions into file offsets: a record at 12 with a 5-byte head
    // has its payload at 17.
    Cursor body{std::string_view(reinterpret_cast<const char *>(payload), length), at + wire::record_head};
    if (type == wire::end) {
      uint32_t count = 0;
      if (!body.u32(&count) || body.left() != 0) return rd.fail(at, "an end record that is not 4 bytes");
      // Finds event records that were removed whole, which the checksums of the remaining records
      // would not show.
      if (count != r.events.size())
        return rd.fail(at, "the end record counts " + std::to_string(count) + " events, the file holds " +
                               std::to_string(r.events.size()));
      if (c.left() != 0) return rd.fail(c.offset(), std::to_string(c.left()) + " bytes after the end record");
      break;
    }
    if (!rd.record(type, body)) return false;
  }
  *out = std::move(r);
  return true;
}

}  // namespace rec
