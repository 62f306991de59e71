// Event packets: the parser over every way a stream can be cut, malformed
// length fields, and the waiting read on a real socket.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <uisvr/uiclient.h>
#include "tests/client/wire.h"

namespace {

using clienttest::SocketPair;
using Packet = std::pair<char, std::string>;

// Waits that end early when the code works; a fault fails instead of hanging.
constexpr int SAFETY_MS = 5000;

// Packets as the server may send them.
const std::vector<Packet> PACKETS = {
    {'K', "5"},
    {'I', "123"},
    {'C', "2"},
    {'K', "\xc1"},
    {'K', ""},
    {'I', "K0001I0003"},  // header-like bytes inside a payload
    {'C', "12"},
};

std::string wire_of(const std::vector<Packet> &packets) {
  std::string out;
  for (const auto &[type, payload] : packets) {
    char len[8];
    snprintf(len, sizeof(len), "%04zu", payload.size());
    out += type;
    out += len;
    out += payload;
  }
  return out;
}

// Takes every complete packet out of the parser.
void take_all(uiclient_parser *p, std::vector<Packet> *got) {
  uiclient_event ev;
  int r;
  while ((r = uiclient_parser_next(p, &ev)) == 1) got->emplace_back(ev.type, ev.payload);
  ASSERT_EQ(r, 0);
}

// Fed in three pieces cut at every pair of positions, the stream gives the
// same packets; after each piece exactly the packets that piece completed
// are out, none early.
TEST(ClientEventParserTest, EveryCutOfTheStreamGivesTheSamePackets) {
  const std::string wire = wire_of(PACKETS);
  std::vector<size_t> ends;  // where each packet ends in the stream
  for (size_t i = 0, at = 0; i < PACKETS.size(); ++i) ends.push_back(at += 5 + PACKETS[i].second.size());
  auto complete_by = [&](size_t pos) {
    size_t n = 0;
    while (n < ends.size() && ends[n] <= pos) ++n;
    return n;
  };

  for (size_t a = 0; a <= wire.size(); ++a) {
    for (size_t b = a; b <= wire.size(); ++b) {
      uiclient_parser p;
      std::vector<Packet> got;
      for (auto [from, to] : {std::pair{size_t{0}, a}, std::pair{a, b}, std::pair{b, wire.size()}}) {
        uiclient_parser_feed(&p, wire.data() + from, to - from);
        take_all(&p, &got);
        ASSERT_EQ(got.size(), complete_by(to)) << "cut at " << a << " and " << b;
      }
      ASSERT_EQ(got, PACKETS) << "cut at " << a << " and " << b;
      ASSERT_EQ(uiclient_parser_pending(&p), 0u);
    }
  }
}

struct MalformedCase {
  const char *name;
  std::string header;
};
void PrintTo(const MalformedCase &c, std::ostream *os) { *os << c.name; }

class ClientMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// After a good packet, a length field that is not four decimal digits is an
// error, and stays one: the stream cannot be trusted again.
TEST_P(ClientMalformedTest, IsAnErrorFromThenOn) {
  uiclient_parser p;
  const std::string stream = "K00015" + GetParam().header + "K00016";
  uiclient_parser_feed(&p, stream.data(), stream.size());
  uiclient_event ev;
  ASSERT_EQ(uiclient_parser_next(&p, &ev), 1);
  EXPECT_EQ(ev.payload, "5");
  errno = 0;
  EXPECT_EQ(uiclient_parser_next(&p, &ev), -1);
  EXPECT_EQ(errno, EPROTO);
  uiclient_parser_feed(&p, "K00017", 6);
  EXPECT_EQ(uiclient_parser_next(&p, &ev), -1);
}

INSTANTIATE_TEST_SUITE_P(LengthFields, ClientMalformedTest,
                         ::testing::Values(MalformedCase{"Letter", "K00a1"},
                                           MalformedCase{"LeadingSpace", "K 001"},
                                           MalformedCase{"Sign", "K-001"},
                                           MalformedCase{"Plus", "K+001"},
                                           MalformedCase{"ZeroBytes", std::string("K\0\0\0\0", 5)},
                                           MalformedCase{"HighBytes", "K\xff\xff\xff\xff"},
                                           MalformedCase{"AllText", "Kabcd"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The waiting read, on a socket pair

TEST(ClientReadEventTest, PacketsOfOneReadAreTakenOneByOne) {
  SocketPair pair;
  uiclient_parser p;
  uiclient_event ev;
  const std::string two = "K00011I0003123";
  ASSERT_EQ(send(pair.server, two.data(), two.size(), 0), static_cast<ssize_t>(two.size()));

  ASSERT_EQ(uiclient_read_event(pair.app, &p, &ev, 0), 1);
  EXPECT_EQ(Packet(ev.type, ev.payload), Packet('K', "1"));
  ASSERT_EQ(uiclient_read_event(pair.app, &p, &ev, 0), 1);
  EXPECT_EQ(Packet(ev.type, ev.payload), Packet('I', "123"));
  errno = 0;
  EXPECT_EQ(uiclient_read_event(pair.app, &p, &ev, 0), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
}

// A packet cut between two writes: the first half alone is no packet (the
// wait runs out), and stays in the parser until the rest comes.
TEST(ClientReadEventTest, APacketAcrossWritesWaitsForItsRest) {
  SocketPair pair;
  uiclient_parser p;
  uiclient_event ev;
  ASSERT_EQ(send(pair.server, "I00", 3, 0), 3);
  errno = 0;
  EXPECT_EQ(uiclient_read_event(pair.app, &p, &ev, 0), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  ASSERT_EQ(send(pair.server, "04200", 5, 0), 5);
  EXPECT_EQ(uiclient_read_event(pair.app, &p, &ev, 0), -1);
  ASSERT_EQ(send(pair.server, "1", 1, 0), 1);
  ASSERT_EQ(uiclient_read_event(pair.app, &p, &ev, 0), 1);
  EXPECT_EQ(Packet(ev.type, ev.payload), Packet('I', "2001"));
}

TEST(ClientReadEventTest, TheServerClosingEndsTheStreamOrCutsAPacket) {
  {
    SocketPair pair;
    uiclient_parser p;
    uiclient_event ev;
    ASSERT_EQ(send(pair.server, "C00012", 6, 0), 6);
    pair.close_server();
    ASSERT_EQ(uiclient_read_event(pair.app, &p, &ev, SAFETY_MS), 1);
    EXPECT_EQ(Packet(ev.type, ev.payload), Packet('C', "2"));
    EXPECT_EQ(uiclient_read_event(pair.app, &p, &ev, SAFETY_MS), 0);
  }
  {
    SocketPair pair;
    uiclient_parser p;
    uiclient_event ev;
    ASSERT_EQ(send(pair.server, "I000512", 7, 0), 7);
    pair.close_server();
    errno = 0;
    EXPECT_EQ(uiclient_read_event(pair.app, &p, &ev, SAFETY_MS), -1);
    EXPECT_EQ(errno, EPROTO);
  }
}

TEST(ClientReadEventTest, AMalformedStreamIsReported) {
  SocketPair pair;
  uiclient_parser p;
  uiclient_event ev;
  ASSERT_EQ(send(pair.server, "K0x015", 6, 0), 6);
  errno = 0;
  EXPECT_EQ(uiclient_read_event(pair.app, &p, &ev, SAFETY_MS), -1);
  EXPECT_EQ(errno, EPROTO);
}

}  // namespace
