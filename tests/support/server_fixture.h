// A server under test: uisvr_init in this process on a fresh device root with
// the virtual hardware, the manual clock, the loop stepped by the test, and
// real clients on the real Unix socket.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/uisvr.h"
#include "sim/device_root.h"

namespace uitest {

// A command frame: the letter, four length digits, the payload.
std::string frame(char letter, const std::string &payload);

// A client of the server under test. Its socket is non-blocking: the server
// runs on this thread, so a client never waits in a read.
class Client {
 public:
  explicit Client(const std::string &socket_path);
  ~Client();
  Client(const Client &) = delete;
  Client &operator=(const Client &) = delete;

  void send(const std::string &bytes);
  // A command frame: the letter, four length digits, the payload.
  void send_frame(char letter, const std::string &payload);
  // Takes what has arrived into received(); false once the server closed.
  bool poll();
  const std::string &received() const { return received_; }
  void close();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string received_;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The device root the server starts on; tests change the options first,
  // and may put files into it before the server starts.
  virtual sim::DeviceRootOptions root_options() { return {}; }
  virtual void prepare_root(sim::DeviceRoot &) {}

  // Runs loop turns until pred() holds; each turn waits at most 100 ms for
  // an event, and the test fails after `turns` turns without it.
  bool step_until(const std::function<bool()> &pred, int turns = 50);
  // Runs turns as long as events keep coming.
  void settle();

  // A new client, accepted by the server before this returns.
  std::unique_ptr<Client> connect();

  // The server's connections, newest (foreground) first.
  std::vector<uiconn_rec *> connections() const;

  std::unique_ptr<sim::DeviceRoot> root;
  uisvr_ctx *ctx = nullptr;
  int init_result = 0;
};

}  // namespace uitest
