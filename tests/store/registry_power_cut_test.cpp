// The registry's write order against power cuts: every block write of a
// registry write is cut after every byte, the rest of the block torn or
// erased, and what a read then gives is judged for every area.
#include "store/registry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/device_faults.h"
#include "tests/store/registry_fixture.h"

namespace {

using namespace regtest;
using regtest::PrintTo;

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

// What a read of `area` (at `offset` from the base) of `length` bytes gives
// when block 0 is erased from byte k on: `data` with its bytes in block 0 at
// or after k set to 0xFF.
bytes erased_behind(bytes data, size_t offset, size_t k) {
  for (size_t i = 0; i < data.size() && offset + i < REG_BLOCK_SIZE; i++)
    if (offset + i >= k) data[i] = 0xff;
  return data;
}

// An area's offset, from the layout the write ends with.
size_t offset_of(const table &layout, const char *area) {
  const table t = layout.empty() ? default_table : layout;
  size_t at = REG_DATA_OFFSET;
  for (const table_entry &e : t) {
    if (e.name == area) return at;
    at += size_t(e.capacity);
  }
  return size_t(0);
}

class RegistryPowerCut : public Registry, public testing::WithParamInterface<cut_case> {
 protected:
  // tmpfs when there is one: every trial flushes its image.
  std::string scratch() const override {
    return fs::is_directory("/dev/shm") ? "/dev/shm/" : testing::TempDir();
  }

  // The image every trial starts from: the layout, then the old data and the
  // other area's written through the registry; kept in `before_`.
  void write_old_data() {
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
    old_data_ = pattern(size_t(c.old_length), 5);
    new_data_ = pattern(size_t(c.new_length), 11);
    other_data_ = pattern(size_t(c.other_length), 23);
    begin_stderr();
    if (c.old_length > 0) {
      ASSERT_EQ(p.write(c.area, old_data_.data(), c.old_length), c.old_length);
    }
    if (c.other != nullptr) {
      ASSERT_EQ(p.write(c.other, other_data_.data(), c.other_length), c.other_length);
    }
    end_stderr();
    before_ = image(p.device);
    area_at_ = offset_of(c.layout, c.area);
    other_at_ = c.other != nullptr ? offset_of(c.layout, c.other) : 0;
  }

  // How many block writes the whole write takes: `writes_`.
  void count_writes() {
    const cut_case &c = GetParam();
    const partition &p = *c.part;
    for (writes_ = 0;; writes_++) {
      ASSERT_LT(writes_, 16);
      make_image(p.device, before_);
      dev_limit_image_writes(writes_);
      begin_stderr();
      const int result = p.write(c.area, new_data_.data(), c.new_length);
      end_stderr();
      dev_limit_image_writes(-1);
      if (result == c.new_length) break;
    }
  }

  int read_back(const char *area, bytes *got) const {
    const partition &p = *GetParam().part;
    bytes buf(40 * 1024);
    const int n = readregistry_quiet(p.device, area, buf.data(), int(buf.size()), p.base);
    if (n >= 0) got->assign(buf.begin(), buf.begin() + n);
    return n;
  }

  // The reads after write `nth` was cut at byte `k`: old, new or -1 for each
  // area, but for the one unsafe result, counted in `torn_reads_`.
  void check_reads(long nth, size_t k, bool erased) {
    const cut_case &c = GetParam();
    // Behind a cut of the last write, in the erased case.
    const bool header_stands = erased && nth == writes_ - 1 && k >= sizeof(reg_header);
    bytes got;
    const int n = read_back(c.area, &got);
    const bytes torn = erased_behind(new_data_, area_at_, k);
    if (header_stands && torn != new_data_) {
      EXPECT_EQ(got, torn) << "write " << nth << " cut at " << k << " (erased)";
      torn_reads_++;
    } else {
      EXPECT_TRUE(n == -1 || (c.old_length > 0 && got == old_data_) || got == new_data_)
          << "write " << nth << " cut at " << k << (erased ? " (erased)" : " (torn)")
          << ": read " << n;
    }
    if (c.other != nullptr) {
      bytes other;
      const int m = read_back(c.other, &other);
      const bytes other_torn = erased_behind(other_data_, other_at_, k);
      if (header_stands && other_torn != other_data_) {
        EXPECT_EQ(other, other_torn) << "write " << nth << " cut at " << k << " (erased)";
      } else {
        EXPECT_TRUE(m == -1 || other == other_data_)
            << c.other << ": write " << nth << " cut at " << k
            << (erased ? " (erased)" : " (torn)") << ": read " << m;
      }
    }
  }

  bytes old_data_, new_data_, other_data_;  // the areas' contents, before and written
  bytes before_;                            // the image before the write
  size_t area_at_ = 0, other_at_ = 0;       // the areas' offsets from the base
  long writes_ = 0;                         // block writes of the whole write
  int torn_reads_ = 0;  // cuts of the written area that gave the one unsafe result
};

TEST_P(RegistryPowerCut, ReadGivesOldNewOrFailsAfterACutAtAnyByte) {
  const cut_case &c = GetParam();
  const partition &p = *c.part;
  ASSERT_NO_FATAL_FAILURE(write_old_data());
  ASSERT_NO_FATAL_FAILURE(count_writes());

  const QuietStderr quiet;
  // Put back in place, without truncating the image.
  const int image_fd = open(file(p.device).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(image_fd, 0);
  // Up to the first cut that goes wrong: one is enough to show.
  auto going = [] { return !testing::Test::HasFailure(); };
  for (long nth = 0; nth < writes_ && going(); nth++) {
    for (size_t k = 0; k <= REG_BLOCK_SIZE && going(); k++) {
      for (const bool erased : {false, true}) {
        ASSERT_EQ(pwrite(image_fd, before_.data(), before_.size(), 0), ssize_t(before_.size()));
        dev_limit_image_writes(nth, k, erased);
        const int result = p.write(c.area, new_data_.data(), c.new_length);
        dev_limit_image_writes(-1);
        ASSERT_EQ(result, -1);
        check_reads(nth, k, erased);
      }
    }
  }
  close(image_fd);
  // The unsafe case is there exactly when an area with data lies in block 0.
  EXPECT_EQ(torn_reads_ > 0, area_at_ < REG_BLOCK_SIZE) << torn_reads_;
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
