// Finding and connecting to the server's socket, under the device root.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include <uisvr/uiclient.h>
#include "tests/client/wire.h"

namespace {

// Checks which socket path the client derives from UISVR_ROOT, then connects over a real Unix
// socket. The path cases set or clear the variable and compare strings. The connection tests get a
// fresh root each and point the variable at it, so that a null path leads the client there; a test
// that needs a listener calls listen_there() first.
struct PathCase {
  const char *name;
  const char *root;  // UISVR_ROOT, or null for unset
  std::string path;
};
void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class ClientSocketPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ClientSocketPathTest, FollowsTheDeviceRoot) {
  const PathCase &c = GetParam();
  // Unset and empty are separate inputs with the same expected path; setenv can produce only the
  // second.
  if (c.root == nullptr)
    unsetenv("UISVR_ROOT");
  else
    setenv("UISVR_ROOT", c.root, 1);
  EXPECT_EQ(uiclient_socket_path(), c.path);
}

INSTANTIATE_TEST_SUITE_P(Roots, ClientSocketPathTest,
                         ::testing::Values(PathCase{"Unset", nullptr, "/tmp/uisvr.0"},
                                           PathCase{"Empty", "", "/tmp/uisvr.0"},
                                           PathCase{"Set", "/srv/term", "/srv/term/tmp/uisvr.0"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A device root in a fresh folder, with a listening socket where the server
// would have it. Under /tmp, since a socket path has room for 107 bytes only.
class ClientConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/uiclient-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    ASSERT_EQ(mkdir((root_ + "/tmp").c_str(), 0700), 0);
    setenv("UISVR_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    // rmdir removes only empty folders, so the socket file goes first, then tmp, then the root.
    // Where no test listened, unlink fails harmlessly.
    if (listen_fd_ >= 0) close(listen_fd_);
    unlink((root_ + "/tmp/uisvr.0").c_str());
    rmdir((root_ + "/tmp").c_str());
    rmdir(root_.c_str());
  }
  void listen_there() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = root_ + "/tmp/uisvr.0";
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(listen_fd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(listen_fd_, 4), 0);
  }

  std::string root_;
  int listen_fd_ = -1;
};

TEST_F(ClientConnectTest, ReachesTheServerUnderTheDeviceRoot) {
  listen_there();
  int fd = uiclient_connect(nullptr);
  ASSERT_GE(fd, 0) << strerror(errno);
  // The listen backlog lets the connect above finish before this accept, so one thread can play
  // both sides.
  int accepted = accept(listen_fd_, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  ASSERT_EQ(uiclient_get(fd), 0);
  EXPECT_EQ(clienttest::read_exactly(accepted, 5), "G0000");
  close(accepted);
  close(fd);
}

TEST_F(ClientConnectTest, NoServerAndOverlongPathsFailWithErrno) {
  errno = 0;
  // SetUp made the tmp folder, but nothing has bound a socket in it, hence ENOENT.
  EXPECT_EQ(uiclient_connect(nullptr), -1);
  EXPECT_EQ(errno, ENOENT);

  errno = 0;
  // 5 + 200 = 205 characters, more than the 107 that fit.
  EXPECT_EQ(uiclient_connect(("/tmp/" + std::string(200, 'x')).c_str()), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

}  // namespace
