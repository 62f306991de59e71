// MD5 against the RFC 1321 test suite, and the incremental form against the
// one-shot form wherever the input is split.
#include "store/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string hex(const uint8_t digest[16]) {
  std::string s;
  char two[3];
  for (int i = 0; i < 16; i++) {
    snprintf(two, sizeof two, "%02x", digest[i]);
    s += two;
  }
  return s;
}

struct md5_vector {
  std::string_view input;
  std::string_view digest;
};

// RFC 1321, appendix A.5.
constexpr md5_vector rfc1321_suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

void PrintTo(const md5_vector &v, std::ostream *os) { *os << '"' << v.input << '"'; }

class Md5Rfc1321 : public testing::TestWithParam<md5_vector> {};

TEST_P(Md5Rfc1321, OneShotDigest) {
  const md5_vector &v = GetParam();
  uint8_t digest[16];
  MD5(v.input.data(), v.input.size(), digest);
  EXPECT_EQ(hex(digest), v.digest);
}

INSTANTIATE_TEST_SUITE_P(Suite, Md5Rfc1321, testing::ValuesIn(rfc1321_suite));

// Lengths around the padding boundary (55/56 bytes mod 64) and the block
// boundary, fed in chunks that do and do not line up with blocks.
TEST(Md5, IncrementalEqualsOneShot) {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 131 + 7);

  for (size_t total : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 300}) {
    uint8_t expected[16];
    MD5(data.data(), total, expected);
    for (size_t chunk : {1, 3, 55, 63, 64, 65, 200}) {
      SCOPED_TRACE("length " + std::to_string(total) + ", chunks of " + std::to_string(chunk));
      MD5_CTX ctx;
      MD5Init(&ctx);
      for (size_t at = 0; at < total; at += chunk) {
        MD5Update(&ctx, data.data() + at, std::min(chunk, total - at));
      }
      uint8_t digest[16];
      MD5Final(digest, &ctx);
      EXPECT_EQ(hex(digest), hex(expected));
    }
  }
}

}  // namespace
