// getsyscfg when the buffer for the configuration area cannot be had: no
// value and a log line that says so. The process's data limit is lowered and
// address space limits are lowered and the heap used up, so the area's
// allocation fails for real.
#include <gtest/gtest.h>

#include <string>

#include "runtime/runtime.h"
#include "tests/store/registry_fixture.h"
#include "tests/support/heap_hog.h"

namespace {

using namespace regtest;
using uitest::heap_hog;

class SyscfgMemory : public Registry {
 protected:
  // The area as the registry's only syscfg entry, in a fresh image.
  void write_area(const std::string &text) {
    bytes image(IMAGE_SIZE, 0);
    const bytes header = encode_header({{"hwinfo", 512, 0}, {"syscfg", 32768, int32_t(text.size())}});
    std::copy(header.begin(), header.end(), image.begin());
    std::copy(text.begin(), text.end(), image.begin() + 256 + 512);
    make_image("/dev/syscfg", image);
  }
};

}  // namespace

TEST_F(SyscfgMemory, AnAreaThatCannotBeBufferedIsUnsetAndLogged) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the process instead of failing";
#else
  // One key, padded so that the area is far larger than any block left over.
  std::string text = "VENID=\"qmx\"\n";
  text += "PAD=\"" + std::string(20000, 'x') + "\"\n";
  bytes image(IMAGE_SIZE, 0);
  const bytes header = encode_header({{"hwinfo", 512, 0}, {"syscfg", 32768, int32_t(text.size())}});
  std::copy(header.begin(), header.end(), image.begin());
  std::copy(text.begin(), text.end(), image.begin() + 256 + 512);
  make_image("/dev/syscfg", image);
  ASSERT_STREQ(getsyscfg("VENID"), "qmx");

  begin_stderr();
  const char *value = "unset";
  bool limited = false;
  {
    heap_hog hog;
    limited = hog.take_all();
    if (limited) value = getsyscfg("VENID");
  }
  const std::string log = end_stderr();
  if (!limited) GTEST_SKIP() << "the data limit is not applied here";
  EXPECT_EQ(value, nullptr);
  EXPECT_NE(log.find("out of memory for the configuration (VENID)"), std::string::npos) << log;
  EXPECT_STREQ(getsyscfg("VENID"), "qmx");  // and found again once there is memory
#endif
}

// A key anywhere in an area of any size, the area read afresh each time: a
// short area, a key past the first kilobyte and past an exact kilobyte, and
// a value changed, kept or removed between look-ups.
TEST_F(SyscfgMemory, EveryLookUpSeesTheAreaAsItIsNow) {
  write_area("NUM=\"305\"\n");
  EXPECT_STREQ(getsyscfg("NUM"), "305");
  const std::string pad = "PAD=\"" + std::string(1500, 'p') + "\"\n";
  write_area(pad + "NUM=\"2001\"\n");
  EXPECT_STREQ(getsyscfg("NUM"), "2001");
  std::string exact = "NUM=\"7\"\nPAD=\"";
  exact += std::string(1024 - exact.size() - 2, 'q') + "\"\n";
  ASSERT_EQ(exact.size(), 1024u);
  write_area(exact + "LAST=\"end\"\n");
  EXPECT_STREQ(getsyscfg("NUM"), "7");
  EXPECT_STREQ(getsyscfg("LAST"), "end");
  write_area("NUM=\"7\"\n");
  const char *kept = getsyscfg("NUM");
  EXPECT_STREQ(kept, "7");
  EXPECT_STREQ(getsyscfg("NUM"), "7");
  write_area("OTHER=\"1\"\n");
  EXPECT_EQ(getsyscfg("NUM"), nullptr);
}
