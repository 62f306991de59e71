// Command frames arriving in pieces.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/frame.h"

namespace {

// What a handler saw of one frame.
struct Ran {
  char letter;
  std::string payload;  // the bytes that arrived
  int length;           // the announced length
  bool zero_tail;       // PAYLOAD_SLACK zero bytes behind the payload
  bool operator==(const Ran &o) const {
    return letter == o.letter && payload == o.payload && length == o.length && zero_tail == o.zero_tail;
  }
};
// The handler receives only the connection and the letter, so its results go through this global,
// which SetUp clears for each test.
std::vector<Ran> g_ran;

void record(uiconn_rec *conn, int letter) {
  const char *p = conn->frame_payload;
  bool zero = true;
  // Starts at the bytes that arrived, not at the announced length: for "T0005he" cut off by a
  // close, offsets 2 to 4 must be zero as well as the slack.
  for (int i = conn->frame_got; i < conn->frame_length + PAYLOAD_SLACK; ++i) zero = zero && p[i] == 0;
  // Copied by count, so that zero bytes inside a payload are kept.
  g_ran.push_back({static_cast<char>(letter), std::string(p, conn->frame_got), conn->frame_length, zero});
}

// Must stay in the namespace of Ran, where googletest finds it by argument-dependent lookup.
void PrintTo(const Ran &r, std::ostream *os) { *os << r.letter << "(" << r.length << "):" << r.payload; }

// Runs the frame reader on one end of a socket pair, without a server: fds_[0] is the end it
// reads, fds_[1] plays the client.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ran.clear();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    // With a blocking descriptor, a read on an empty socket would hang the test instead of
    // returning FRAME_WAIT.
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    conn_.fd = fds_[0];
  }
  void TearDown() override {
    uiconn_frame_reset(&conn_);
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void feed(const std::string &bytes) {
    // This end blocks and nobody reads meanwhile, so the bytes must fit into the socket's buffer.
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_peer() {
    close(fds_[1]);
    // Keeps TearDown from closing the same descriptor twice.
    fds_[1] = -1;
  }
  // Reads as a loop would on repeated readable events: enough calls to
  // take every frame the socket holds; the last result.
  frame_result read_all() {
    // FRAME_WAIT is returned after a complete frame as well as for an empty socket, so the loop
    // cannot tell when it is done and simply makes up to 64 calls.
    frame_result r = FRAME_WAIT;
    for (int call = 0; call < 64 && r == FRAME_WAIT; ++call) r = uiconn_read_frame(&conn_, record);
    return r;
  }
  int fds_[2] = {-1, -1};
  uiconn_rec conn_{};
};

// The last frame carries a zero byte, so its length of 7 is given; without it the string would end
// after "i0002".
const std::string kStream = std::string("T0005hello") + "x0000" + "M0003a\nb" + std::string("i0002\0\1", 7);
const std::vector<Ran> kRun = {
    {'T', "hello", 5, true}, {'x', "", 0, true}, {'M', "a\nb", 3, true}, {'i', std::string("\0\1", 2), 2, true}};

TEST_F(FrameTest, FramesSplitAtEveryByteBoundaryRunOnceEach) {
  // Splits 0 and 30 send the whole stream in one piece. The connection is reused, so each round
  // also relies on the previous one having ended between frames.
  for (size_t split = 0; split <= kStream.size(); ++split) {
    SCOPED_TRACE(split);
    g_ran.clear();
    feed(kStream.substr(0, split));
    read_all();
    feed(kStream.substr(split));
    read_all();
    EXPECT_EQ(g_ran, kRun);
  }
}

TEST_F(FrameTest, ByteByByteRunsEachFrameWhenItsLastByteArrives) {
  std::vector<size_t> ran_after;
  for (size_t i = 0; i < kStream.size(); ++i) {
    feed(kStream.substr(i, 1));
    size_t before = g_ran.size();
    EXPECT_EQ(uiconn_read_frame(&conn_, record), FRAME_WAIT);
    if (g_ran.size() != before) ran_after.push_back(i + 1);
  }
  EXPECT_EQ(g_ran, kRun);
  // The running totals of the frame sizes 10, 5, 8 and 7. The frame without payload runs on its
  // last length digit.
  EXPECT_EQ(ran_after, (std::vector<size_t>{10, 15, 23, 30}));
}

TEST_F(FrameTest, OneFramePerCallLeavesTheRestInTheSocket) {
  feed(kStream);
  EXPECT_EQ(uiconn_read_frame(&conn_, record), FRAME_WAIT);
  ASSERT_EQ(g_ran.size(), 1u);
  char rest[64];
  // MSG_PEEK counts the waiting bytes without taking them: 30 - 10 = 20.
  EXPECT_EQ(recv(conn_.fd, rest, sizeof(rest), MSG_PEEK), static_cast<ssize_t>(kStream.size() - 10));
}

struct EofCase {
  const char *name;
  std::string sent;
  std::vector<Ran> ran;
};
void PrintTo(const EofCase &c, std::ostream *os) { *os << c.name; }


// FrameTest already derives from ::testing::Test, so only the parameter interface is added.
class FrameEofTest : public FrameTest, public ::testing::WithParamInterface<EofCase> {};

TEST_P(FrameEofTest, ACloseRunsTheFrameWithWhatArrived) {
  feed(GetParam().sent);
  close_peer();
  // A cut-off frame is handed over before the end is reported, and a close between frames runs
  // nothing.
  EXPECT_EQ(read_all(), FRAME_EOF);
  EXPECT_EQ(g_ran, GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(
    Closes, FrameEofTest,
    ::testing::Values(EofCase{"BetweenFrames", "", {}}, EofCase{"AfterTheLetter", "T", {{'T', "", 0, true}}},
                      EofCase{"InsideTheLength", "T00", {{'T', "", 0, true}}},  // the digits that came: 0
                      EofCase{"BeforeThePayload", "T0012", {{'T', "", 12, true}}},
                      EofCase{"InsideThePayload", "T0005he", {{'T', "he", 5, true}}},
                      EofCase{"AfterACompleteFrame", "T0002ok", {{'T', "ok", 2, true}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FrameTest, ANegativeLengthDropsTheFrameAndTheNextIsReadRight) {
  ::testing::internal::CaptureStderr();
  // The head alone is dropped; no payload is skipped, so the next byte starts a new frame.
  feed("T-001");
  feed("T0002ok");
  read_all();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_ran, (std::vector<Ran>{{'T', "ok", 2, true}}));
  EXPECT_NE(log.find("length -1 dropped"), std::string::npos) << log;
}

TEST_F(FrameTest, LengthIsReadTheWayAtoiReadsIt) {
  // The length field is always four characters: " 3ab" gives 3 and the payload is "xyz", while
  // "+002" gives 2.
  feed("T 3abxyz");  // white space, then digits up to the first other character
  feed("T+002ok");
  read_all();
  EXPECT_EQ(g_ran, (std::vector<Ran>{{'T', "xyz", 3, true}, {'T', "ok", 2, true}}));
}

// The longest length four digits carry: all 9999 bytes reach the handler,
// and the frame after it is read right.
TEST_F(FrameTest, AFrameOf9999BytesRunsWhole) {
  const std::string most(9999, 'q');
  feed("T9999" + most + "x0000");
  // Stops once both frames ran; the 64 calls only bound a failure.
  for (int call = 0; call < 64 && g_ran.size() < 2; ++call) uiconn_read_frame(&conn_, record);
  EXPECT_EQ(g_ran, (std::vector<Ran>{{'T', most, 9999, true}, {'x', "", 0, true}}));
}

}  // namespace
