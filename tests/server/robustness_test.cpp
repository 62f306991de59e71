// Clients that misbehave, in numbers or in what they send: the server stays
// responsive to everybody else.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/control.h"
#include "tests/support/server_fixture.h"

namespace {

using uitest::Client;
using uitest::frame;

class RobustnessTest : public uitest::ServerTest {
 protected:
  // A well-behaved client: an input screen, a typed text, 'G', and the
  // answer, within the usual bound of loop turns.
  void expect_served(Client &client) {
    std::string before = client.received();
    client.send_frame('i', "disp\n<MNumber\n<i1\n");
    client.send_frame('m', "77");
    client.send_frame('G', "");
    EXPECT_TRUE(step_until([&] {
      client.poll();
      return client.received().size() >= before.size() + 7;
    }));
    EXPECT_EQ(client.received().substr(before.size()), "I000277");
    // And the keypad is served as well.
    ASSERT_TRUE(root->keypad().press(0x42));  // '5'
    EXPECT_TRUE(step_until([&] {
      client.poll();
      return client.received().size() >= before.size() + 13;
    }));
    EXPECT_EQ(client.received().substr(before.size() + 7), "K00015");
  }
  // Sends as much of `bytes` as the socket takes now; what was sent.
  static size_t send_some(Client &client, const std::string &bytes) {
    ssize_t n = ::send(client.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
};

TEST_F(RobustnessTest, SixtyFourClientsAtOnce) {
  std::vector<std::unique_ptr<Client>> clients;
  for (int k = 0; k < 64; ++k) clients.push_back(connect());
  for (int k = 0; k < 64; ++k) clients[k]->send_frame('T', "disp\n<MClient " + std::to_string(k) + "\n");
  std::vector<uiconn_rec *> conns = connections();
  ASSERT_EQ(conns.size(), 64u);
  step_until([&] {
    for (uiconn_rec *c : conns)
      if (c->mode != MODE_TEXT) return false;
    return true;
  });
  EXPECT_STREQ(ctx->fg_conn->text, "disp\n<MClient 63\n");
  EXPECT_STREQ(ctx->base_conn->text, "disp\n<MClient 0\n");
  expect_served(*clients.back());
  for (auto &c : clients) c->close();
  step_until([&] { return ctx->fg_conn == nullptr; });
}

// How many times `needle` occurs in `text`.
size_t count_of(const std::string &text, const std::string &needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) n++;
  return n;
}

// Clients beyond the limit of 128 are closed at once, with one log line for the
// episode; once a client leaves, a new one is served again.
TEST_F(RobustnessTest, ClientsBeyondTheLimitAreRefusedAndTheBacklogMoves) {
  std::vector<std::unique_ptr<Client>> clients;
  for (int k = 0; k < 128; ++k) clients.push_back(connect());  // the limit: all served
  ASSERT_EQ(connections().size(), 128u);
  ::testing::internal::CaptureStderr();
  std::vector<std::unique_ptr<Client>> extra;
  for (int k = 0; k < 20; ++k) extra.push_back(std::make_unique<Client>(root->file("/tmp/uisvr.0")));
  step_until([&] {
    for (auto &c : extra)
      if (c->poll()) return false;
    return true;
  });
  settle();
  EXPECT_EQ(app_step(0), 0) << "nothing left to do: the refused clients are gone from the backlog";
  EXPECT_EQ(connections().size(), static_cast<size_t>(UICONN_MAX));
  clients.front()->close();
  step_until([&] { return connections().size() == static_cast<size_t>(UICONN_MAX) - 1; });
  auto again = connect();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(log, "refusing new clients: connection limit reached"), 1u) << log;
  EXPECT_EQ(count_of(log, "serving new clients again; 20 refused"), 1u) << log;
  expect_served(*again);
}

// With no descriptor left, a pending client is accepted and closed with the
// spare descriptor: the loop does not spin on the same event, the log has
// one line, and a new client is served once others leave.
TEST_F(RobustnessTest, NoDescriptorLeftNeitherSpinsNorFloodsTheLog) {
  std::vector<std::unique_ptr<Client>> clients;
  for (int k = 0; k < 4; ++k) clients.push_back(connect());
  std::vector<std::unique_ptr<Client>> pending;
  for (int k = 0; k < 30; ++k) pending.push_back(std::make_unique<Client>(root->file("/tmp/uisvr.0")));
  ::testing::internal::CaptureStderr();  // its file is opened now, below the limit
  // The limit just above the highest descriptor in use, with no hole below
  // it: every accept fails with EMFILE.
  int highest = 0;
  for (int fd = 0; fd < 4096; ++fd)
    if (fcntl(fd, F_GETFD) >= 0) highest = fd;
  for (int fd = 0; fd < highest; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) {
      ASSERT_GE(open("/", O_RDONLY | O_CLOEXEC), 0);  // fills the hole
    }
  }
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(highest) + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

  step_until([&] {
    for (auto &c : pending)
      if (c->poll()) return false;
    return true;
  }, 200);
  settle();
  EXPECT_EQ(app_step(0), 0) << "the loop is not called again and again for the backlog";
  EXPECT_EQ(connections().size(), 4u);
  clients.front()->close();
  step_until([&] { return connections().size() == 3; });
  auto again = connect();
  std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  EXPECT_EQ(count_of(log, "refusing new clients: no descriptor left"), 1u) << log;
  EXPECT_EQ(count_of(log, "Too many open files"), 0u) << log;
  expect_served(*again);
}

TEST_F(RobustnessTest, HalfAFrameThenSilence) {
  auto stuck = connect();
  stuck->send("i0400disp\n<MWai");
  auto other = connect();
  expect_served(*other);
  other->close();
  step_until([&] { return connections().size() == 1; });
  stuck->close();
  step_until([&] { return connections().empty(); });
}

TEST_F(RobustnessTest, AFloodOfFramesFromAClientThatNeverReads) {
  auto other = connect();
  uiconn_rec *other_conn = ctx->fg_conn;
  auto flood = connect();  // the foreground: its 'G' frames are answered
  uiconn_rec *flood_conn = ctx->fg_conn;
  int small = 4096;  // its answers fill the socket after a few dozen
  setsockopt(flood_conn->fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  std::string burst;
  const std::string typed = frame('m', std::string(180, '9'));
  // The prompt's length gives the input line room for the typed text.
  burst += frame('i', "disp\n<MNumber\n<i1\n" + std::string(100, '\n')) + typed;
  for (int k = 0; k < 4000; ++k) burst += frame('G', "") + typed;  // each 'G' answers with 185 bytes
  size_t sent = 0;
  for (int turn = 0; turn < 2000 && sent < burst.size(); ++turn) {
    sent += send_some(*flood, burst.substr(sent));
    app_step(0);
  }
  // The flood is held back by its own unread answers; the other client is
  // served all along.
  EXPECT_LT(sent, burst.size());
  other->send_frame('T', "disp\n<MStill here\n");
  EXPECT_TRUE(step_until([&] { return other_conn->mode == MODE_TEXT; }));
  // It is not read while its answers wait: the rest stays in its socket,
  // and its answers stay a handful.
  auto unread = [&] {
    int n = 0;
    ioctl(flood_conn->fd, FIONREAD, &n);
    return n;
  };
  int held = unread();
  EXPECT_GT(held, 0);
  flood->poll();
  EXPECT_LT(flood->received().size(), 20u * 185);
  // Once it reads them, the server reads on.
  EXPECT_TRUE(step_until([&] {
    flood->poll();
    return unread() < held;
  }));
}

TEST_F(RobustnessTest, RandomBytesFromManyClients) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 8; ++round) {
    auto noisy = connect();
    std::string bytes(8192, '\0');
    for (char &b : bytes) b = static_cast<char>(random());
    // A few plausible frame heads among the noise.
    for (int k = 0; k < 20; ++k) bytes.replace(random() % 8000, 5, std::string(1, "TMiIpPLmtBGSoWwx"[random() % 16]) + "0010");
    size_t sent = 0;
    for (int turn = 0; turn < 100 && sent < bytes.size(); ++turn) {
      sent += send_some(*noisy, bytes.substr(sent));
      app_step(0);
    }
    noisy->close();
    // Every frame takes a turn of its own: some thousand turns for the lot.
    step_until([&] { return connections().empty(); }, 20000);
  }
  auto calm = connect();
  expect_served(*calm);
}

}  // namespace
