// Client connections: foreground and base, closing, the output queue.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/control.h"
#include "core/packet.h"
#include "core/uiconn.h"
#include "tests/support/server_fixture.h"

namespace {

using uitest::Client;

// Nothing moves on the server side until app_step or step_until turns the loop, so a test decides
// exactly what happens between two events. A new client is the foreground at once, which is why
// the tests read ctx->fg_conn right after connect() to get hold of its server-side record.
class ConnectionTest : public uitest::ServerTest {
 protected:
  // Queues an event packet on `conn` as the key handling would.
  void queue(uiconn_rec *conn, int type, const std::string &payload) {
    // The buffer is not freed here: uiconn_write_to_user takes it over, and the tests that expect
    // a refused packet do not free theirs either.
    char *packet = nullptr;
    int size = fill_packet(type, payload.c_str(), &packet);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_GT(size, 0);
    ASSERT_EQ(uiconn_write_to_user(conn, packet, size), 0);
  }
  // Bytes the client sent that the server has not read yet.
  static int unread(const uiconn_rec *conn) {
    // Stays 0 if the ioctl fails, so a failure looks like an empty socket.
    int n = 0;
    ioctl(conn->fd, FIONREAD, &n);
    return n;
  }
  void close_and_wait(Client &client) {
    // Counted before the close, because the server only notices it in a later turn. At least one
    // connection must exist, or before - 1 wraps around.
    size_t before = connections().size();
    client.close();
    step_until([&] { return connections().size() == before - 1; });
  }
};

TEST_F(ConnectionTest, TheFirstClientIsTheBaseAndEachNewOneTheForeground) {
  auto a = connect();
  uiconn_rec *conn_a = ctx->fg_conn;
  EXPECT_EQ(ctx->base_conn, conn_a);
  EXPECT_EQ(conn_a->mode, MODE_NONE);
  auto b = connect();  // sends nothing, and is the foreground at once
  uiconn_rec *conn_b = ctx->fg_conn;
  // The list runs from newest to oldest, so the foreground comes first and the base last.
  EXPECT_EQ(connections(), (std::vector<uiconn_rec *>{conn_b, conn_a}));
  EXPECT_EQ(ctx->base_conn, conn_a);
}

TEST_F(ConnectionTest, ClosingTheForegroundBringsBackTheNextOlder) {
  auto a = connect();
  auto b = connect();
  // Has to be saved now: after the next connect() the foreground is another record.
  uiconn_rec *conn_b = ctx->fg_conn;
  auto c = connect();
  close_and_wait(*c);
  EXPECT_EQ(ctx->fg_conn, conn_b);
}

TEST_F(ConnectionTest, ClosingABackgroundClientLeavesTheForeground) {
  auto a = connect();
  uiconn_rec *conn_a = ctx->fg_conn;
  auto b = connect();
  auto c = connect();
  uiconn_rec *conn_c = ctx->fg_conn;
  // The closed client sits in the middle of the list, so both of its neighbours must stay linked
  // in order.
  close_and_wait(*b);
  EXPECT_EQ(connections(), (std::vector<uiconn_rec *>{conn_c, conn_a}));
}

TEST_F(ConnectionTest, ClosingTheLastClearsTheBaseAndTheNextClientTakesIt) {
  auto a = connect();
  close_and_wait(*a);
  EXPECT_EQ(ctx->fg_conn, nullptr);
  EXPECT_EQ(ctx->base_conn, nullptr);
  auto b = connect();
  EXPECT_EQ(ctx->base_conn, ctx->fg_conn);
}

TEST_F(ConnectionTest, WhenTheBaseClosesTheOldestRemainingBecomesTheBase) {
  auto a = connect();
  auto b = connect();
  uiconn_rec *conn_b = ctx->fg_conn;
  auto c = connect();
  // The list is c, b, a here. Losing a makes b the base, and losing b then leaves c as foreground
  // and base at once.
  close_and_wait(*a);
  EXPECT_EQ(ctx->base_conn, conn_b);
  close_and_wait(*b);
  EXPECT_EQ(ctx->base_conn, ctx->fg_conn);
}

TEST_F(ConnectionTest, PacketsLeaveInOrderOnePerWritableEventAndCommandsWaitForThem) {
  auto client = connect();
  uiconn_rec *conn = ctx->fg_conn;
  queue(conn, 'K', "a");
  queue(conn, 'C', "12");
  // On the wire this is "x0000", the 5 bytes that unread() reports below.
  client->send_frame('x', "");
  std::vector<std::string> seen;
  std::vector<int> unread_seen;
  // Turn 1 sends the 6 bytes of the first packet, turn 2 the 7 bytes of the second, turn 3 finds
  // the queue empty, and turn 4 reads the command.
  for (int turn = 0; turn < 4; ++turn) {
    app_step(100);
    client->poll();
    seen.push_back(client->received());
    unread_seen.push_back(unread(conn));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"K0001a", "K0001aC000212", "K0001aC000212", "K0001aC000212"}));
  // The frame waits until a writable event found the queue empty.
  EXPECT_EQ(unread_seen, (std::vector<int>{5, 5, 5, 0}));
}

TEST_F(ConnectionTest, APacketWrittenInPartResumesWhereItStopped) {
  auto client = connect();
  uiconn_rec *conn = ctx->fg_conn;
  int small = 4096;
  ASSERT_EQ(setsockopt(conn->fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)), 0);
  // Blocks larger than the socket takes at once (packets are at most 4094
  // bytes, which a socket with room always takes whole).
  std::string expected;
  for (int i = 0; i < 4; ++i) {
    // The lengths 15000 to 15003 and the letters a to d all differ, so a resume at a wrong offset
    // or a swapped block shows in the comparison. Together they are 60006 bytes, below the queue's
    // limit of 65536, so all four are accepted.
    std::string block(15000 + i, static_cast<char>('a' + i));
    char *buf = static_cast<char *>(malloc(block.size()));
    memcpy(buf, block.data(), block.size());
    ASSERT_EQ(uiconn_write_to_user(conn, buf, static_cast<int>(block.size())), 0);
    expected += block;
  }
  bool partial = false;
  step_until([&] {
    for (int i = 0; i < 4; ++i) {  // the client reads once per four turns
      app_step(0);
      // Sampled after every turn, since the mark of a half-written packet is gone once that packet
      // is finished.
      partial = partial || conn->out_done > 0;
    }
    client->poll();
    return client->received().size() >= expected.size();
  });
  EXPECT_TRUE(partial) << "the socket never took a packet in part";
  EXPECT_EQ(client->received(), expected);
}

TEST_F(ConnectionTest, AClientThatReadsNothingCannotTakeTheServersMemory) {
  auto client = connect();
  uiconn_rec *conn = ctx->fg_conn;
  ::testing::internal::CaptureStderr();
  int dropped = 0;
  // Each packet is 6 bytes, 120000 in all. The loop turns 1250 times, which at one packet per turn
  // takes away about 7500 bytes, so the limit of 65536 is certain to be reached.
  for (int k = 0; k < 20000; ++k) {
    char *packet = nullptr;
    int size = fill_packet('K', "R", &packet);
    if (uiconn_write_to_user(conn, packet, size) < 0) ++dropped;
    if (k % 16 == 0) app_step(0);  // the socket takes what it can
  }
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_LE(conn->out_bytes, UICONN_OUTQ_MAX);
  EXPECT_GT(dropped, 0);
  EXPECT_NE(log.find("reads no packets"), std::string::npos);
  // Once it reads, packets flow again.
  step_until([&] {
    // Up to 65536 / 6 = 10922 packets may be waiting, hence the raised bound on turns.
    client->poll();
    return conn->out_bytes == 0;
  }, 30000);  // one packet per writable event
  char *packet = nullptr;
  int size = fill_packet('K', "5", &packet);
  EXPECT_EQ(uiconn_write_to_user(conn, packet, size), 0);
}

// The queue takes packets up to 65536 bytes waiting, exactly, and drops the
// next one; nothing is written while the loop does not run.
TEST_F(ConnectionTest, TheQueueHoldsExactly64KiBAndDropsTheNextPacket) {
  auto client = connect();
  uiconn_rec *conn = ctx->fg_conn;
  auto raw = [&](int len) {
    char *buf = static_cast<char *>(malloc(static_cast<size_t>(len)));
    memset(buf, 'x', static_cast<size_t>(len));
    return uiconn_write_to_user(conn, buf, len);
  };
  ::testing::internal::CaptureStderr();
  // No turn may run between these calls: it would send a packet and lower out_bytes.
  for (int k = 0; k < 16; ++k) ASSERT_EQ(raw(4095), 0) << k;  // 65520
  EXPECT_EQ(raw(16), 0);                                       // 65536: full
  EXPECT_EQ(conn->out_bytes, 65536);
  EXPECT_EQ(raw(1), -1);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("reads no packets: 65536 bytes waiting, packet dropped"), std::string::npos) << log;
  EXPECT_EQ(conn->out_bytes, 65536);
}

TEST_F(ConnectionTest, PacketsStillQueuedAtACloseAreReleasedUnsent) {
  auto client = connect();
  uiconn_rec *conn = ctx->fg_conn;
  // Queued without a turn in between, so all three are still waiting when the client closes.
  for (int i = 0; i < 3; ++i) queue(conn, 'K', "k");
  close_and_wait(*client);  // the sanitized build checks that nothing leaked
  auto next = connect();
  EXPECT_EQ(ctx->base_conn, ctx->fg_conn);
}

TEST_F(ConnectionTest, AWriteToAVanishedClientIsSurvived) {
  auto client = connect();
  uiconn_rec *conn = ctx->fg_conn;
  ::testing::internal::CaptureStderr();
  // Queued before the close, so that the server finds a packet to write when the peer is already
  // gone. Such a write fails, and must neither end the process through SIGPIPE nor keep the
  // connection alive.
  queue(conn, 'K', "k");
  client->close();
  step_until([&] { return connections().empty(); });
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SYS ERROR"), std::string::npos) << log;
  auto next = connect();  // still serving
  EXPECT_EQ(connections().size(), 1u);
}

TEST_F(ConnectionTest, AClientThatSendsHalfAFrameHoldsUpNobody) {
  auto slow = connect();
  uiconn_rec *conn_slow = ctx->fg_conn;
  slow->send("T00");
  // A frame head is 5 bytes, a letter and four digits. The 3 that came are remembered in the
  // connection, so the loop can go on to serve others.
  step_until([&] { return conn_slow->frame_head_got == 3; });
  auto other = connect();
  queue(ctx->fg_conn, 'K', "1");
  step_until([&] {
    other->poll();
    return other->received() == "K00011";
  });
  slow->send("05hello");
  // The late bytes complete "T0005hello"; a head count back at 0 with an empty socket means the
  // whole frame was consumed.
  step_until([&] { return conn_slow->frame_head_got == 0 && unread(conn_slow) == 0; });
}

}  // namespace
