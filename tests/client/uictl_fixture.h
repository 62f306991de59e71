// uictl against a socket of the test's own that plays the server, under a
// device root of its own.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/client/uictl_process.h"

namespace clienttest {

class ClientUictlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/uictl-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    ASSERT_EQ(mkdir((root_ + "/tmp").c_str(), 0700), 0);
    setenv("UISVR_ROOT", root_.c_str(), 1);
    listen_fd_ = listen_at(root_ + "/tmp/uisvr.0");
  }
  void TearDown() override {
    if (uictl_.pid > 0) {  // a test that failed half-way: uictl may still wait
      kill(uictl_.pid, SIGKILL);
      finish();
    }
    if (conn_ >= 0) close(conn_);
    for (int fd : listeners_) close(fd);
    for (const auto &p : sockets_) unlink(p.c_str());
    rmdir((root_ + "/tmp").c_str());
    rmdir(root_.c_str());
  }

  int listen_at(const std::string &path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    EXPECT_EQ(listen(fd, 4), 0);
    listeners_.push_back(fd);
    sockets_.push_back(path);
    return fd;
  }

  // Starts uictl with `args`; `input` becomes its standard input, or the
  // descriptor `input_fd` when one is given.
  void start(const std::vector<std::string> &args, const std::string &input = "",
             int input_fd = -1, bool keep_input = false) {
    uictl_.start(args, input, input_fd, keep_input);
  }
  // Waits for uictl to end and takes what it printed.
  Result finish() { return uictl_.finish(); }

  // Plays the server: takes uictl's connection.
  void accept_client(int listen_fd = -1) {
    pollfd pfd{listen_fd < 0 ? listen_fd_ : listen_fd, POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, SAFETY_MS), 1) << "uictl did not connect";
    conn_ = accept(pfd.fd, nullptr, nullptr);
    ASSERT_GE(conn_, 0);
  }
  void send_packets(const std::string &bytes) {
    ASSERT_EQ(send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  bool nobody_connected() {
    pollfd pfd{listen_fd_, POLLIN, 0};
    return poll(&pfd, 1, 0) == 0;
  }

  std::string root_;
  int listen_fd_ = -1;
  int conn_ = -1;
  clienttest::Uictl uictl_;
  std::vector<int> listeners_;
  std::vector<std::string> sockets_;
};

}  // namespace clienttest
