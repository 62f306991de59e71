// The registry on partition image files under a private device root: layouts
// laid out by the test byte by byte, writes judged by which bytes of the image
// they change, failures by their message and by the image they leave.
#include "store/registry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "store/md5.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

constexpr size_t IMAGE_SIZE = 64 * 1024;  // holds the default layout (33536 bytes) past 4096

// The two partitions and their operations.
struct partition {
  const char *device;
  int base;
  int (*write)(const char *name, const void *data, int length);
  int (*read)(const char *name, void *buf, int size);
};
constexpr partition syscfg_part = {"/dev/syscfg", SYSCFG_BASE, write_registry, read_registry};
constexpr partition hwinfo_part = {"/dev/hwinfo", HWINFO_BASE, write_hwinfo, read_hwinfo};

// One entry of a table as the test lays it out.
struct table_entry {
  std::string name;  // all 16 bytes used: no terminator
  int32_t capacity;
  int32_t length;
};
using table = std::vector<table_entry>;

const table default_table = {{"hwinfo", 512, 0}, {"syscfg", 32768, 0}};

table with_length(table t, const std::string &area, int32_t length) {
  for (table_entry &e : t)
    if (e.name == area) e.length = length;
  return t;
}

void put_le32(uint8_t *p, int32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// The 212 header bytes as they lie on the partition, stamped.
bytes encode_header(const table &t) {
  bytes h(212, 0);
  std::memcpy(h.data(), "REG", 4);
  for (size_t i = 0; i < t.size(); i++) {
    uint8_t *e = h.data() + 20 + 24 * i;
    std::memcpy(e, t[i].name.data(), std::min<size_t>(t[i].name.size(), 16));
    put_le32(e + 16, t[i].capacity);
    put_le32(e + 20, t[i].length);
  }
  MD5(h.data() + 20, 192, h.data() + 4);
  return h;
}

bytes pattern(size_t size, unsigned seed) {
  bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(i * seed + seed / 2);
  return b;
}

// The first offset outside all `ranges` (half-open) where the images differ,
// or -1.
long first_change_outside(const bytes &before, const bytes &after,
                          const std::vector<std::pair<size_t, size_t>> &ranges) {
  for (size_t i = 0; i < std::min(before.size(), after.size()); i++) {
    const bool inside = std::any_of(ranges.begin(), ranges.end(),
                                    [i](auto r) { return i >= r.first && i < r.second; });
    if (!inside && before[i] != after[i]) return long(i);
  }
  return before.size() == after.size() ? -1 : long(std::min(before.size(), after.size()));
}

// Cases show as their names in listings and failures, not as raw bytes.
template <class Case>
  requires requires(const Case &c) { c.what; }
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.what;
}

// Each test gets a device root of its own with an empty dev/.
class Registry : public testing::Test {
 protected:
  // Where the root is made.
  virtual std::string scratch() const { return testing::TempDir(); }

  void SetUp() override {
    std::string dir = scratch() + "registry-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    root_ = dir;
    fs::create_directory(root_ / "dev");
    setenv("UISVR_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("UISVR_ROOT");
    fs::remove_all(root_);
  }

  fs::path file(const char *device) const { return root_ / (device + 1); }

  void make_image(const char *device, const bytes &contents) {
    std::ofstream(file(device), std::ios::binary)
        .write(reinterpret_cast<const char *>(contents.data()), std::streamsize(contents.size()));
  }

  bytes image(const char *device) const {
    std::ifstream in(file(device), std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
  }

  static void begin_stderr() { testing::internal::CaptureStderr(); }
  // What went to stderr, every "registry.cpp:<line>:" as "registry.cpp:N:".
  static std::string end_stderr() {
    std::string text = testing::internal::GetCapturedStderr();
    constexpr std::string_view file = "registry.cpp:";
    for (size_t at = text.find(file); at != std::string::npos; at = text.find(file, at)) {
      at += file.size();
      const size_t digits = text.find_first_not_of("0123456789", at);
      if (digits != at) text.replace(at, digits - at, "N");
    }
    return text;
  }

  fs::path root_;
};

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
  std::fill_n(blank.begin(), p.base, 0xa5);
  make_image(p.device, blank);

  const std::string text = "SIP_LOCAL_PHONE_NUM=\"2001\"\n";
  char buf[64];
  begin_stderr();
  EXPECT_EQ(p.write(c.area, text.data(), int(text.size())), int(text.size()));
  const int n = p.read(c.area, buf, sizeof buf);
  EXPECT_EQ(p.read(c.other, buf + 32, 32), 0);
  EXPECT_EQ(end_stderr(), "");
  ASSERT_EQ(n, int(text.size()));
  EXPECT_EQ(std::string(buf, size_t(n)), text);

  const bytes after = image(p.device);
  const size_t header = size_t(p.base);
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
  const bytes data = pattern(size_t(c.capacity) + 1, 7);

  EXPECT_EQ(write_registry(c.area, data.data(), c.capacity), c.capacity);
  const bytes before = image("/dev/syscfg");
  begin_stderr();
  EXPECT_EQ(write_registry(c.area, data.data(), c.capacity + 1), -1);
  EXPECT_EQ(end_stderr(), "registry.cpp:N: registry " + std::string(c.area) + " overflow!\n");
  EXPECT_TRUE(image("/dev/syscfg") == before);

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

  bytes buf(16, 0xee);
  begin_stderr();
  EXPECT_EQ(read_registry("syscfg", buf.data(), 10), 10);
  EXPECT_EQ(end_stderr(), "");
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, data.begin()));
  EXPECT_EQ(bytes(buf.begin() + 10, buf.end()), bytes(6, 0xee));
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
  EXPECT_EQ(read_registry("extra", buf, sizeof buf), -1);
  EXPECT_EQ(end_stderr(), "no data named extra in registry\n");
  const bytes after = image("/dev/syscfg");
  EXPECT_EQ(bytes(after.begin(), after.begin() + 212),
            encode_header(with_length(default_table, "syscfg", 3)));
}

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
      std::copy_n(header.begin(), std::min(header.size(), c.image_size), before.begin());
    }
    make_image("/dev/syscfg", before);
  }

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

const table negative_before = {{"a", -100, 0}, {"b", 10, 0}};
const table past_int_max = {{"a", INT_MAX, 0}, {"b", 2, 0}, {"c", 10, 0}};
const table area_past_end = {{"big", 100000, 50000}};
const table late_past_end = {{"pad", 8000, 0}, {"late", 100, 0}};

#define WHERE "registry.cpp:N: "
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

// ------------------------------------------------------------ power cut ----

// The power goes in the middle of one block write of a registry write, after
// any byte of it: the rest of that block keeps its old bytes (torn) or reads
// 0xFF (erased), and no later write happens. A read must then give the old
// data, the new data or -1, for the area written and for every other area.
//
// One case cannot be made safe within the on-flash format: the write that
// makes the header valid again is a write of block 0, whose header comes
// first; when it is cut behind the header and the rest of block 0 is erased,
// the valid header stands over areas' bytes in block 0 that read 0xFF. The
// test checks that exactly those cuts give exactly that result.
struct cut_case {
  const char *what;
  const partition *part;
  table layout;         // before the old data is written; empty: blank partition
  const char *area;     // the area written
  int old_length;       // written before, 0 for none
  int new_length;
  const char *other;    // another area holding data of its own, or null
  int other_length;
};

class RegistryPowerCut : public Registry, public testing::WithParamInterface<cut_case> {
 protected:
  // tmpfs when there is one: every trial flushes its image.
  std::string scratch() const override {
    return fs::is_directory("/dev/shm") ? "/dev/shm/" : testing::TempDir();
  }
};

// What a read of `area` (at `offset` from the base) of `length` bytes gives
// when block 0 is erased from byte k on: `data` with its bytes in block 0 at
// or after k set to 0xFF.
// Standard error sent to /dev/null while it lives: the thousands of failing
// writes of a cut test each have their message.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, 2);
    close(null);
  }
  ~QuietStderr() {
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr &) = delete;
  QuietStderr &operator=(const QuietStderr &) = delete;

 private:
  int saved_;
};

bytes erased_behind(bytes data, size_t offset, size_t k) {
  for (size_t i = 0; i < data.size() && offset + i < REG_BLOCK_SIZE; i++)
    if (offset + i >= k) data[i] = 0xff;
  return data;
}

TEST_P(RegistryPowerCut, ReadGivesOldNewOrFailsAfterACutAtAnyByte) {
  const cut_case &c = GetParam();
  const partition &p = *c.part;
  const size_t base = size_t(p.base);
  bytes start(48 * 1024, 0);
  if (!c.layout.empty()) {
    start = pattern(start.size(), 37);
    const bytes header = encode_header(c.layout);
    std::copy(header.begin(), header.end(), start.begin() + long(base));
  }
  make_image(p.device, start);
  const bytes old_data = pattern(size_t(c.old_length), 5);
  const bytes new_data = pattern(size_t(c.new_length), 11);
  const bytes other_data = pattern(size_t(c.other_length), 23);
  begin_stderr();
  if (c.old_length > 0) {
    ASSERT_EQ(p.write(c.area, old_data.data(), c.old_length), c.old_length);
  }
  if (c.other != nullptr) {
    ASSERT_EQ(p.write(c.other, other_data.data(), c.other_length), c.other_length);
  }
  end_stderr();
  const bytes before = image(p.device);

  // The areas' offsets, from the layout the write ends with.
  auto offset_of = [&](const char *area) {
    const table t = c.layout.empty() ? default_table : c.layout;
    size_t at = REG_DATA_OFFSET;
    for (const table_entry &e : t) {
      if (e.name == area) return at;
      at += size_t(e.capacity);
    }
    return size_t(0);
  };
  const size_t area_at = offset_of(c.area);
  const size_t other_at = c.other != nullptr ? offset_of(c.other) : 0;

  // How many block writes the whole write takes.
  long writes = 0;
  for (;; writes++) {
    ASSERT_LT(writes, 16);
    make_image(p.device, before);
    dev_limit_image_writes(writes);
    begin_stderr();
    const int result = p.write(c.area, new_data.data(), c.new_length);
    end_stderr();
    dev_limit_image_writes(-1);
    if (result == c.new_length) break;
  }

  auto read_back = [&](const char *area, bytes *got) {
    bytes buf(40 * 1024);
    const int n = readregistry_quiet(p.device, area, buf.data(), int(buf.size()), p.base);
    if (n >= 0) got->assign(buf.begin(), buf.begin() + n);
    return n;
  };

  int torn_reads = 0;  // cuts of the written area that gave the one unsafe result
  const QuietStderr quiet;
  // Put back in place, without truncating the image.
  const int image_fd = open(file(p.device).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(image_fd, 0);
  // Up to the first cut that goes wrong: one is enough to show.
  auto going = [] { return !testing::Test::HasFailure(); };
  for (long nth = 0; nth < writes && going(); nth++) {
    for (size_t k = 0; k <= REG_BLOCK_SIZE && going(); k++) {
      for (const bool erased : {false, true}) {
        ASSERT_EQ(pwrite(image_fd, before.data(), before.size(), 0), ssize_t(before.size()));
        dev_limit_image_writes(nth, k, erased);
        const int result = p.write(c.area, new_data.data(), c.new_length);
        dev_limit_image_writes(-1);
        ASSERT_EQ(result, -1);

        // Behind a cut of the last write, in the erased case.
        const bool header_stands = erased && nth == writes - 1 && k >= sizeof(reg_header);
        bytes got;
        const int n = read_back(c.area, &got);
        const bytes torn = erased_behind(new_data, area_at, k);
        if (header_stands && torn != new_data) {
          EXPECT_EQ(got, torn) << "write " << nth << " cut at " << k << " (erased)";
          torn_reads++;
        } else {
          EXPECT_TRUE(n == -1 || (c.old_length > 0 && got == old_data) || got == new_data)
              << "write " << nth << " cut at " << k << (erased ? " (erased)" : " (torn)")
              << ": read " << n;
        }
        if (c.other != nullptr) {
          bytes other;
          const int m = read_back(c.other, &other);
          const bytes other_torn = erased_behind(other_data, other_at, k);
          if (header_stands && other_torn != other_data) {
            EXPECT_EQ(other, other_torn) << "write " << nth << " cut at " << k << " (erased)";
          } else {
            EXPECT_TRUE(m == -1 || other == other_data)
                << c.other << ": write " << nth << " cut at " << k
                << (erased ? " (erased)" : " (torn)") << ": read " << m;
          }
        }
      }
    }
  }
  close(image_fd);
  // The unsafe case is there exactly when an area with data lies in block 0.
  EXPECT_EQ(torn_reads > 0, area_at < REG_BLOCK_SIZE) << torn_reads;
}

const cut_case cut_cases[] = {
    {"WithinBlockZero", &syscfg_part, default_table, "syscfg", 300, 2000, "hwinfo", 100},
    {"SameLength", &syscfg_part, default_table, "syscfg", 300, 300, "hwinfo", 100},
    {"FromBlank", &syscfg_part, {}, "syscfg", 0, 100, nullptr, 0},
    {"AcrossBlocks", &syscfg_part, default_table, "syscfg", 300, 12000, "hwinfo", 512},
    {"LaterBlock", &syscfg_part, {{"pad", 8000, 0}, {"late", 1000, 0}}, "late", 700, 500, nullptr,
     0},
    {"LaterBlockCrossing", &syscfg_part, {{"pad", 4000, 0}, {"big", 10000, 0}, {"tail", 16, 0}},
     "big", 9000, 6000, "tail", 16},
    {"Hwinfo", &hwinfo_part, default_table, "syscfg", 6000, 5000, "hwinfo", 512},
};

INSTANTIATE_TEST_SUITE_P(
    Writes, RegistryPowerCut, testing::ValuesIn(cut_cases),
    [](const testing::TestParamInfo<cut_case> &info) { return info.param.what; });

}  // namespace
