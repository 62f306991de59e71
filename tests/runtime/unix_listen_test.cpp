/*
 * Runs unix_listen on real sockets to see when it may take over a path and when it must leave it
 * alone. Each test gets a temporary directory as the device root, so the path given to unix_listen
 * lands at socket_path(). can_connect then plays the client and tells whether a listener answers
 * there.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/runtime.h"

namespace {

class UnixListenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/uisvr-listen-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    // Binding a socket creates its file but not the directory that holds it.
    std::filesystem::create_directory(root_ + "/tmp");
    setenv("UISVR_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("UISVR_ROOT");
    std::filesystem::remove_all(root_);
  }
  std::string socket_path() const { return root_ + "/tmp/uisvr.0"; }
  bool can_connect() const {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed and the last byte is left out of the copy, so the path always ends in
    // a NUL.
    strncpy(addr.sun_path, socket_path().c_str(), sizeof(addr.sun_path) - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // The kernel completes the connection from the listener's backlog, so no accept is needed.
    bool ok = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    close(fd);
    return ok;
  }
  std::string root_;
};

TEST_F(UnixListenTest, ListensUnderTheDeviceRoot) {
  int fd = unix_listen(-1, "/tmp/uisvr.0");
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(can_connect());
  close(fd);
}

TEST_F(UnixListenTest, AStaleSocketFileIsReplaced) {
  int first = unix_listen(-1, "/tmp/uisvr.0");
  ASSERT_GE(first, 0);
  // Closing a Unix socket does not remove its file, and a plain bind to that path would fail.
  close(first);  // the server ended; its socket file stays behind
  struct stat st{};
  ASSERT_EQ(lstat(socket_path().c_str(), &st), 0);
  int second = unix_listen(-1, "/tmp/uisvr.0");
  ASSERT_GE(second, 0);
  EXPECT_TRUE(can_connect());
  close(second);
}

TEST_F(UnixListenTest, ALiveServerIsNotDisplaced) {
  int first = unix_listen(-1, "/tmp/uisvr.0");
  ASSERT_GE(first, 0);
  EXPECT_LT(unix_listen(-1, "/tmp/uisvr.0"), 0);
  EXPECT_EQ(errno, EADDRINUSE);
  EXPECT_TRUE(can_connect());
  close(first);
}

}  // namespace
