// The registry on partition image files under a private device root: layouts
// laid out by the test byte by byte, writes judged by which bytes of the image
// they change, failures by their message and by the image they leave. The
// power cuts are in registry_power_cut_test.cpp.
#include "store/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tests/store/registry_fixture.h"

namespace {

using namespace regtest;
using regtest::PrintTo;

// ---------------------------------------------------------------- blank ----

struct blank_case {
  const partition *part;
  const char *area;   // the one written
  const char *other;  // the other default area, never written
};

void PrintTo(const blank_case &c, std::ostream *os) { *os << c.part->device; }

class RegistryBlank : public Registry, public testing::WithParamInterface<blank_case> {};

// A blank partition takes the default layout on the first write; the bytes
// before the base are not the registry's.
TEST_P(RegistryBlank, FirstWriteLaysOutDefaultTable) {
  const blank_case &c = GetParam();
  const partition &p = *c.part;
  bytes blank(IMAGE_SIZE, 0);
  // The bytes before the base hold 0xa5 rather than zero, so a first write that cleared or
  // overwrote them would show in the comparison below.
  std::fill_n(blank.begin(), p.base, 0xa5);
  make_image(p.device, blank);

  const std::string text = "SIP_LOCAL_PHONE_NUM=\"2001\"\n";
  char buf[64];
  begin_stderr();
  EXPECT_EQ(p.write(c.area, text.data(), int(text.size())), int(text.size()));
  const int n = p.read(c.area, buf, sizeof buf);
  // The other area must read as empty, 0 and not -1, because the first write lays out the entire
  // default table and not just the area it was asked for. Its buffer is the second half of buf,
  // which leaves the 27 bytes of text from the first read untouched.
  EXPECT_EQ(p.read(c.other, buf + 32, 32), 0);
  EXPECT_EQ(end_stderr(), "");
  // A failed read gives -1, which as a size_t would be a huge length for the string below, so the
  // test has to stop here.
  ASSERT_EQ(n, int(text.size()));
  EXPECT_EQ(std::string(buf, size_t(n)), text);

  const bytes after = image(p.device);
  const size_t header = size_t(p.base);
  // Data starts 256 bytes after the base. hwinfo is the first default area and starts right there;
  // syscfg follows its 512 bytes, so it starts at 256 + 512 = 768.
  const size_t data = header + (std::string(c.area) == "hwinfo" ? 256 : 768);
  EXPECT_EQ(bytes(after.begin() + long(header), after.begin() + long(header) + 212),
            encode_header(with_length(default_table, c.area, int(text.size()))));
  EXPECT_EQ(std::string(after.begin() + long(data), after.begin() + long(data + text.size())), text);
  EXPECT_EQ(first_change_outside(blank, after, {{header, header + 212}, {data, data + text.size()}}),
            -1);
}

INSTANTIATE_TEST_SUITE_P(Partitions, RegistryBlank,
                         testing::Values(blank_case{&syscfg_part, "syscfg", "hwinfo"},
                                         blank_case{&hwinfo_part, "hwinfo", "syscfg"}),
                         [](const testing::TestParamInfo<blank_case> &info) {
                           return std::string(info.param.area);
                         });

// ------------------------------------------------------------- capacity ----

struct capacity_case {
  const char *area;
  int capacity;
};

void PrintTo(const capacity_case &c, std::ostream *os) { *os << c.area; }

class RegistryCapacity : public Registry, public testing::WithParamInterface<capacity_case> {};

TEST_P(RegistryCapacity, FullAreaFitsOneByteMoreOverflows) {
  const capacity_case &c = GetParam();
  make_image("/dev/syscfg", bytes(IMAGE_SIZE, 0));
  // One byte more than the capacity, so the overflowing write has real data behind its length: 513
  // bytes for hwinfo and 32769 for syscfg.
  const bytes data = pattern(size_t(c.capacity) + 1, 7);

  EXPECT_EQ(write_registry(c.area, data.data(), c.capacity), c.capacity);
  const bytes before = image("/dev/syscfg");
  begin_stderr();
  EXPECT_EQ(write_registry(c.area, data.data(), c.capacity + 1), -1);
  EXPECT_EQ(end_stderr(), "registry.cpp:N: registry " + std::string(c.area) + " overflow!\n");
  EXPECT_TRUE(image("/dev/syscfg") == before);

  // The buffer has room for one byte more than the area, so a read that ran past the stored length
  // would return capacity + 1 instead of being cut off by the buffer.
  bytes back(data.size());
  ASSERT_EQ(read_registry(c.area, back.data(), int(back.size())), c.capacity);
  EXPECT_TRUE(std::equal(data.begin(), data.end() - 1, back.begin()));
}

INSTANTIATE_TEST_SUITE_P(DefaultAreas, RegistryCapacity,
                         testing::Values(capacity_case{"hwinfo", 512},
                                         capacity_case{"syscfg", 32768}),
                         [](const testing::TestParamInfo<capacity_case> &info) {
                           return std::string(info.param.area);
                         });

TEST_F(Registry, ReadIntoSmallBufferGivesBufferSize) {
  make_image("/dev/syscfg", bytes(IMAGE_SIZE, 0));
  const bytes data = pattern(100, 3);
  ASSERT_EQ(write_registry("syscfg", data.data(), 100), 100);

  // 100 bytes are stored, the read is told of 10 and the buffer is 16 long: the last 6 keep 0xee
  // unless the read goes past the size it was given. A short buffer is no error, hence the empty
  // stderr.
  bytes buf(16, 0xee);
  begin_stderr();
  EXPECT_EQ(read_registry("syscfg", buf.data(), 10), 10);
  EXPECT_EQ(end_stderr(), "");
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, data.begin()));
  EXPECT_EQ(bytes(buf.begin() + 10, buf.end()), bytes(6, 0xee));
}

// A header read once and found valid is not checked again while its bytes
// stay the same; a change of any of them is checked afresh.
TEST_F(Registry, AHeaderChangedAfterAGoodReadIsCheckedAgain) {
  make_image("/dev/syscfg", bytes(IMAGE_SIZE, 0));
  const bytes data = pattern(40, 5);
  ASSERT_EQ(write_registry("syscfg", data.data(), 40), 40);
  bytes buf(40, 0);
  // This read accepts the header; the -1 below then shows that the acceptance does not carry over
  // to changed bytes.
  ASSERT_EQ(read_registry("syscfg", buf.data(), 40), 40);

  bytes img = image("/dev/syscfg");
  const bytes good = img;
  // This is byte 40 of the header: 20 bytes stand before the entries and the flip is 20 bytes into
  // the first one. As the digest still belongs to the old bytes, the two no longer agree.
  img[SYSCFG_BASE + 20 + 16 + 4] ^= 0x01;  // a byte of the first entry, the digest left as it was
  make_image("/dev/syscfg", img);
  begin_stderr();
  EXPECT_EQ(read_registry("syscfg", buf.data(), 40), -1);
  end_stderr();

  // The refusal must not stick either: with the old bytes back, the same read succeeds again.
  make_image("/dev/syscfg", good);
  EXPECT_EQ(read_registry("syscfg", buf.data(), 40), 40);
  EXPECT_EQ(buf, data);
}

// ------------------------------------------------------- invalid header ----

struct damage_case {
  const char *what;
  size_t offset;  // header byte flipped
};

class RegistryDamaged : public Registry, public testing::WithParamInterface<damage_case> {};

// An invalid header hides every area from reads; a write starts over from
// the default table, dropping the lengths and the areas it does not know.
TEST_P(RegistryDamaged, ReadsFailSilentlyWriteRestoresDefaultTable) {
  bytes img = pattern(IMAGE_SIZE, 37);
  // The stored lengths fit their capacities, so if the damage went unnoticed the reads below would
  // return 3 for extra and 4 for hwinfo instead of -1.
  bytes header = encode_header({{"hwinfo", 512, 4}, {"syscfg", 32768, 0}, {"extra", 16, 3}});
  header[GetParam().offset] ^= 0x01;
  std::copy(header.begin(), header.end(), img.begin());
  make_image("/dev/syscfg", img);

  char buf[16];
  begin_stderr();
  EXPECT_EQ(read_registry("extra", buf, sizeof buf), -1);
  EXPECT_EQ(read_registry("hwinfo", buf, sizeof buf), -1);
  EXPECT_EQ(end_stderr(), "");

  begin_stderr();
  EXPECT_EQ(write_registry("syscfg", "K=1", 3), 3);
  EXPECT_EQ(read_registry("hwinfo", buf, sizeof buf), 0);
  // The same name now fails with a message, as the header is valid again and the lookup gets as
  // far as the names; the reads of the damaged header ended before that.
  EXPECT_EQ(read_registry("extra", buf, sizeof buf), -1);
  EXPECT_EQ(end_stderr(), "no data named extra in registry\n");
  const bytes after = image("/dev/syscfg");
  EXPECT_EQ(bytes(after.begin(), after.begin() + 212),
            encode_header(with_length(default_table, "syscfg", 3)));
}

// The last offset is 20 + 48 + 20 = 88, which skips two 24-byte entries and lands 20 bytes into
// the third, extra. Damage there must hide hwinfo too, although its own entry is intact.
INSTANTIATE_TEST_SUITE_P(
    Headers, RegistryDamaged,
    testing::Values(damage_case{"Magic", 1}, damage_case{"Digest", 4},
                    damage_case{"EntryTable", 20 + 2 * 24 + 20}),
    [](const testing::TestParamInfo<damage_case> &info) { return info.param.what; });

// ------------------------------------------------------------ placement ----

struct placement_case {
  const char *what;
  const partition *part;
  table layout;
  const char *area;
  int length;     // data written
  // Worked out by hand from the layout: 256 plus the capacities, not the stored lengths, of the
  // entries before it. With a pad of 8000 in front, late starts at 8256.
  size_t offset;  // the area's first byte, from the base
};

class RegistryPlacement : public Registry, public testing::WithParamInterface<placement_case> {};

// A write changes the header and the bytes of the data, and nothing else:
// the rest of every block it rewrites, the gap after the header and the
// bytes before the base stay as they were.
TEST_P(RegistryPlacement, WriteChangesOnlyHeaderAndData) {
  const placement_case &c = GetParam();
  const partition &p = *c.part;
  const size_t base = size_t(p.base);
  bytes before = pattern(IMAGE_SIZE, 37);
  const bytes header = encode_header(c.layout);
  std::copy(header.begin(), header.end(), before.begin() + long(base));
  make_image(p.device, before);

  const bytes data = pattern(size_t(c.length), 101);
  // The extra byte exposes a read that returns too much, and gives the cases of length 0 a buffer
  // that is not empty.
  bytes back(size_t(c.length) + 1);
  begin_stderr();
  EXPECT_EQ(p.write(c.area, data.data(), c.length), c.length);
  EXPECT_EQ(p.read(c.area, back.data(), int(back.size())), c.length);
  EXPECT_EQ(end_stderr(), "");
  back.pop_back();
  EXPECT_EQ(back, data);

  const bytes after = image(p.device);
  const size_t at = base + c.offset;
  EXPECT_EQ(bytes(after.begin() + long(base), after.begin() + long(base) + 212),
            encode_header(with_length(c.layout, c.area, c.length)));
  EXPECT_EQ(bytes(after.begin() + long(at), after.begin() + long(at + data.size())), data);
  EXPECT_EQ(first_change_outside(before, after, {{base, base + 212}, {at, at + data.size()}}), -1);
}

// The cases sit around multiples of 4096 counted from the base. OneByteOverBoundary ends at 768 +
// 3329 = 4097, one byte into the second block. LaterBlockCrossesTwo runs from 4256 to 13256, over
// 8192 and 12288. FillsOneWholeBlock starts at 256 + 3840 = 4096 and ends at 8192, so both ends
// fall on a boundary. The cases of length 0 must still rewrite the header, a stored 77 or 50
// becoming 0, and touch no data. In AfterEmptyEntries two nameless entries of capacity 0 take no
// room, so tail starts at 256.
const placement_case placement_cases[] = {
    {"BlockZero", &syscfg_part, default_table, "hwinfo", 100, 256},
    {"LaterBlock", &syscfg_part, {{"pad", 8000, 0}, {"late", 1000, 0}}, "late", 500, 8256},
    {"OneByteOverBoundary", &syscfg_part, default_table, "syscfg", 3329, 768},
    {"LaterBlockCrossesTwo", &syscfg_part, {{"pad", 4000, 0}, {"big", 10000, 0}}, "big", 9000,
     4256},
    {"FillsOneWholeBlock", &syscfg_part, {{"pad", 3840, 0}, {"x", 4096, 0}}, "x", 4096, 4096},
    {"LengthZero", &syscfg_part, with_length(default_table, "syscfg", 77), "syscfg", 0, 768},
    {"LengthZeroLaterBlock", &syscfg_part, {{"pad", 8000, 0}, {"late", 100, 50}}, "late", 0, 8256},
    {"HwinfoBlockZero", &hwinfo_part, default_table, "hwinfo", 100, 256},
    {"HwinfoCrossesBoundary", &hwinfo_part, default_table, "syscfg", 6000, 768},
    {"AfterEmptyEntries", &syscfg_part, {{"", 0, 0}, {"", 0, 0}, {"tail", 64, 0}}, "tail", 64, 256},
};

INSTANTIATE_TEST_SUITE_P(
    Areas, RegistryPlacement, testing::ValuesIn(placement_cases),
    [](const testing::TestParamInfo<placement_case> &info) { return info.param.what; });

// ------------------------------------------------------------- failures ----

enum class op { read, write };

struct failure_case {
  const char *what;
  size_t image_size;    // 0: no partition
  table layout;         // empty: a blank partition
  op operation;
  const char *area;
  int length;           // data length or buffer size
  std::string message;  // stderr, lines as "registry.cpp:N:"
  bool header_written;  // the write got as far as writing the header block
};

class RegistryFailure : public Registry, public testing::WithParamInterface<failure_case> {};

// Every failure gives -1 with its message and leaves the partition as it was
// (but for a header already written); the quiet read says nothing at all.
TEST_P(RegistryFailure, FailsWithMessage) {
  const failure_case &c = GetParam();
  bytes before;
  if (c.image_size > 0) {
    before = pattern(c.image_size, 37);
    if (c.layout.empty()) {
      std::fill_n(before.begin(), std::min<size_t>(c.image_size, 212), 0);
    } else {
      const bytes header = encode_header(c.layout);
      // For an image smaller than the header, such as the 100 bytes of
      // PartitionShorterThanHeaderRead, the copy is cut to what fits, which leaves a truncated
      // header.
      std::copy_n(header.begin(), std::min(header.size(), c.image_size), before.begin());
    }
    make_image("/dev/syscfg", before);
  }

  // The size is at least 1 because a length of -1 would turn into a huge size_t, and a length of 0
  // into a vector whose data() may be null. The calls still get the length of the case unchanged.
  bytes buf(size_t(std::max(c.length, 1)), 0);
  begin_stderr();
  const int result = c.operation == op::read ? read_registry(c.area, buf.data(), c.length)
                                             : write_registry(c.area, buf.data(), c.length);
  EXPECT_EQ(end_stderr(), c.message);
  EXPECT_EQ(result, -1);

  if (c.operation == op::read) {
    begin_stderr();
    EXPECT_EQ(readregistry_quiet("/dev/syscfg", c.area, buf.data(), c.length, SYSCFG_BASE), -1);
    EXPECT_EQ(end_stderr(), "");
  }

  if (c.image_size > 0) {
    bytes expected = before;
    if (c.header_written) {
      const bytes header = encode_header(with_length(c.layout, c.area, c.length));
      std::copy(header.begin(), header.end(), expected.begin());
    }
    EXPECT_TRUE(image("/dev/syscfg") == expected);
  }
}

// Taken at face value, the -100 would place b at 256 - 100 = 156, inside the header.
const table negative_before = {{"a", -100, 0}, {"b", 10, 0}};
// The first two entries push c to 256 + INT_MAX + 2, which no int holds, so the sum must be
// refused rather than wrap.
const table past_int_max = {{"a", INT_MAX, 0}, {"b", 2, 0}, {"c", 10, 0}};
// The entry agrees with itself, 50000 of 100000, so the table check lets it through and the
// failure comes from the 8192-byte image ending too early.
const table area_past_end = {{"big", 100000, 50000}};
// The area late starts at 8256, past the end of the 8192-byte image, while the header lies within
// it; a write that stored the header first would change the image before it failed.
const table late_past_end = {{"pad", 8000, 0}, {"late", 100, 0}};

#define WHERE "registry.cpp:N: "
// "Success" is the text for errno 0: a read that meets the end of the image comes back short
// without setting errno. PartitionShorterThanBlockWrite holds the whole 212-byte header in its
// 1024 bytes and still fails, because a write reads the full first block. The 16 letters of
// UnterminatedName fill the name field and leave no room for a terminating zero, and such an entry
// is not matched. AreaPastIntMaxWrite starts at 256, which is valid, but its end at 256 + INT_MAX
// is not.
const failure_case failure_cases[] = {
    {"MissingDeviceRead", 0, {}, op::read, "syscfg", 16,
     WHERE "cannot open device /dev/syscfg: No such file or directory\n", false},
    {"MissingDeviceWrite", 0, {}, op::write, "syscfg", 16,
     WHERE "cannot open device /dev/syscfg: No such file or directory\n", false},
    {"BlankRead", IMAGE_SIZE, {}, op::read, "syscfg", 16, "", false},
    {"UnknownNameRead", IMAGE_SIZE, default_table, op::read, "nosuch", 16,
     "no data named nosuch in registry\n", false},
    {"UnknownNameWrite", IMAGE_SIZE, default_table, op::write, "nosuch", 16,
     "no data named nosuch in registry\n", false},
    {"UnterminatedName", IMAGE_SIZE, {{"ABCDEFGHIJKLMNOP", 10, 0}}, op::read, "ABCDEFGHIJKLMNOP",
     16, "no data named ABCDEFGHIJKLMNOP in registry\n", false},
    {"NegativeCapacityBeforeRead", IMAGE_SIZE, negative_before, op::read, "b", 16,
     WHERE "registry b: damaged entry table\n", false},
    {"NegativeCapacityBeforeWrite", IMAGE_SIZE, negative_before, op::write, "b", 4,
     WHERE "registry b: damaged entry table\n", false},
    {"NegativeCapacityOwnWrite", IMAGE_SIZE, {{"a", -1, 0}}, op::write, "a", 0,
     WHERE "registry a: damaged entry table\n", false},
    {"OffsetsPastIntMaxRead", IMAGE_SIZE, past_int_max, op::read, "c", 16,
     WHERE "registry c: damaged entry table\n", false},
    {"OffsetsPastIntMaxWrite", IMAGE_SIZE, past_int_max, op::write, "c", 4,
     WHERE "registry c: damaged entry table\n", false},
    {"AreaPastIntMaxWrite", IMAGE_SIZE, {{"a", INT_MAX, 0}}, op::write, "a", 4,
     WHERE "registry a: damaged entry table\n", false},
    {"NegativeStoredLength", IMAGE_SIZE, {{"a", 10, -5}}, op::read, "a", 16,
     WHERE "registry a: damaged entry table\n", false},
    {"StoredLengthBeyondCapacity", IMAGE_SIZE, {{"a", 10, 20}}, op::read, "a", 16,
     WHERE "registry a: damaged entry table\n", false},
    {"NegativeDataLength", IMAGE_SIZE, default_table, op::write, "syscfg", -1,
     WHERE "registry syscfg: bad length -1\n", false},
    {"NegativeBufferSize", IMAGE_SIZE, default_table, op::read, "syscfg", -1,
     WHERE "registry syscfg: bad buffer size -1\n", false},
    {"AreaPastEndRead", 8192, area_past_end, op::read, "big", 65536,
     WHERE "read regitry big error: Success\n", false},
    // A write that cannot fit the partition fails before anything is written.
    {"AreaPastEndChangesNothing", 8192, late_past_end, op::write, "late", 10,
     WHERE "read error: Success\n", false},
    {"PartitionShorterThanBlockWrite", 1024, default_table, op::write, "syscfg", 4,
     "cannot read registry header: Success\n", false},
    {"PartitionShorterThanHeaderRead", 100, default_table, op::read, "syscfg", 16,
     "cannot read registry header: Success\n", false},
};
#undef WHERE

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryFailure, testing::ValuesIn(failure_cases),
    [](const testing::TestParamInfo<failure_case> &info) { return info.param.what; });

}  // namespace
