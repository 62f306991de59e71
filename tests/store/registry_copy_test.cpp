// readregistry_copy_quiet: the area in a buffer of its own length, the same
// bytes readregistry gives, nothing printed and no buffer on any failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "store/registry.h"
#include "tests/store/registry_fixture.h"

namespace {

using namespace regtest;
using regtest::PrintTo;

struct copy_case {
  const char *what;
  size_t image_size;  // 0: no partition
  bool header;        // a valid header with `layout`, else zeros
  table layout;
  const char *area;
  int limit;
  int want;           // the count; -1 failure
};

// Takes the parameter through WithParamInterface because Registry already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class RegistryCopy : public Registry, public testing::WithParamInterface<copy_case> {};

TEST_P(RegistryCopy, ReadsWhatTheAreaHolds) {
  const copy_case &c = GetParam();
  // An image_size of 0 makes no file at all; any other size must be at least 212, since the header
  // is copied over the start.
  bytes before = pattern(c.image_size, 37);
  if (c.image_size > 0) {
    const bytes header = c.header ? encode_header(c.layout) : bytes(212, 0);
    std::copy(header.begin(), header.end(), before.begin());
    make_image("/dev/syscfg", before);
  }
  // A non-null start value, so the null check below passes only if the call itself cleared the
  // pointer.
  char *copy = reinterpret_cast<char *>(1);
  begin_stderr();
  const int n = readregistry_copy_quiet("/dev/syscfg", c.area, c.limit, SYSCFG_BASE, &copy);
  EXPECT_EQ(end_stderr(), "");
  EXPECT_EQ(n, c.want);
  // An empty area counts as success with 0 but, like a failure, must leave no buffer.
  if (n <= 0) {
    EXPECT_EQ(copy, nullptr);
    return;
  }
  ASSERT_NE(copy, nullptr);
  // Areas lie back to back from 256: with `filled`, hwinfo is at 256 and syscfg at 256 + 512 =
  // 768. Only the first two entries of a layout can be located this way.
  const size_t at = c.layout[0].name == c.area ? 256 : 256 + size_t(c.layout[0].capacity);
  EXPECT_TRUE(bytes(copy, copy + n) == bytes(before.begin() + long(at), before.begin() + long(at) + n));
  // The buffer belongs to the caller once the count is positive.
  free(copy);
}

// syscfg's data spans 768 to 3768, so a 2000-byte image holds the whole header but not the whole
// area.
const table filled = {{"hwinfo", 512, 100}, {"syscfg", 32768, 3000}};
const table long_area = {{"syscfg", 40000, 40000}};
const table empty_area = {{"hwinfo", 512, 100}, {"syscfg", 32768, 0}};
// Length exceeds capacity under a matching MD5, so the entry itself has to be refused, not the
// checksum.
const table damaged = {{"syscfg", 100, 200}};

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryCopy,
    testing::Values(copy_case{"Filled", IMAGE_SIZE, true, filled, "syscfg", 32768, 3000},
                    copy_case{"First", IMAGE_SIZE, true, filled, "hwinfo", 32768, 100},
                    copy_case{"Limited", IMAGE_SIZE, true, long_area, "syscfg", 32768, 32768},
                    copy_case{"Empty", IMAGE_SIZE, true, empty_area, "syscfg", 32768, 0},
                    copy_case{"MissingArea", IMAGE_SIZE, true, filled, "other", 32768, -1},
                    copy_case{"Damaged", IMAGE_SIZE, true, damaged, "syscfg", 32768, -1},
                    copy_case{"Blank", IMAGE_SIZE, false, filled, "syscfg", 32768, -1},
                    copy_case{"ShortPartition", 2000, true, filled, "syscfg", 32768, -1},
                    copy_case{"NoPartition", 0, true, filled, "syscfg", 32768, -1}),
    [](const auto &info) { return std::string(info.param.what); });

}  // namespace
