/*
 * Checks how fill_packet lays out a packet: the type letter, the payload length as four decimal
 * digits, then the payload, so 'C' with "12" becomes "C000212". A table of cases compares whole
 * packets byte for byte, and a separate test pins the largest payload accepted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "core/packet.h"

namespace {

struct PacketCase {
  const char *name;
  int type;
  std::string payload;
  std::string wire;
};
void PrintTo(const PacketCase &c, std::ostream *os) { *os << c.name; }


class FillPacketTest : public ::testing::TestWithParam<PacketCase> {};

TEST_P(FillPacketTest, BuildsTypeLengthAndPayload) {
  const PacketCase &c = GetParam();
  char *out = nullptr;
  int size = fill_packet(c.type, c.payload.c_str(), &out);
  ASSERT_EQ(size, static_cast<int>(c.wire.size()));
  EXPECT_EQ(std::string(out, size), c.wire);
  // The buffer holds a terminating zero that the returned size leaves out.
  EXPECT_EQ(out[size], '\0');
  free(out);
}

INSTANTIATE_TEST_SUITE_P(Packets, FillPacketTest,
                         ::testing::Values(PacketCase{"KeyS", 'K', "S", "K0001S"},
                                           PacketCase{"Empty", 'K', "", "K0000"},
                                           PacketCase{"Choice12", 'C', "12", "C000212"},
                                           PacketCase{"Input123", 'I', "123", "I0003123"},
                                           PacketCase{"KeyAboveAscii", 'K', "\xC1", "K0001\xC1"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FillPacketLimitTest, PayloadOf4089IsPackedAnd4090Refused) {
  std::string fits(4089, 'a');
  char *out = nullptr;
  // 4089 payload bytes and the 5 of the head make 4094.
  ASSERT_EQ(fill_packet('I', fits.c_str(), &out), 4094);
  EXPECT_EQ(std::string(out, 5), "I4089");
  EXPECT_EQ(std::string(out + 5, 4089), fits);
  free(out);

  std::string too_long(4090, 'a');
  // A marker that is never dereferenced: finding it unchanged proves that a refusal leaves the
  // output pointer alone.
  char *untouched = reinterpret_cast<char *>(0x1);
  EXPECT_EQ(fill_packet('I', too_long.c_str(), &untouched), -1);
  EXPECT_EQ(untouched, reinterpret_cast<char *>(0x1));
}

}  // namespace
