// The server with a client in the foreground and keys pressed on the virtual
// keypad, on the manual clock.
#pragma once

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <map>
#include <memory>
#include <string>

#include "runtime/control.h"
#include "tests/support/display_fixture.h"
#include "tests/support/server_fixture.h"

namespace uitest {

// Press codes of the keypad, by the key character they give.
inline const std::map<char, uint8_t> kScan = {
    {'1', 0x53}, {'2', 0x52}, {'3', 0x51}, {'4', 0x43}, {'5', 0x42}, {'6', 0x41}, {'7', 0x33}, {'8', 0x32},
    {'9', 0x31}, {'0', 0x22}, {'*', 0x23}, {'#', 0x21}, {'S', 0x11}, {'Y', 0x02}, {'C', 0x12}, {'B', 0x01},
    {'V', 0x13}, {'W', 0x61}, {'w', 0x62}, {'r', 0x71}, {'l', 0x72}, {'z', 0x73}, {'h', 0x03}};

class KeypadTest : public PlainServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ASSERT_TRUE(root->keypad().wait_connected());
    client = connect();
    conn = ctx->fg_conn;
  }

  // Sends a scan-code byte and runs the server until it has been read.
  void scan(uint8_t byte) {
    ASSERT_TRUE(root->keypad().send(byte));
    step_until([&] {
      int unread = 0;
      ioctl(ctx->kbd_fd, FIONREAD, &unread);
      return unread == 0;
    });
  }
  // Presses the key that gives `key`. (Releases of the digit pad give
  // nothing; those of 'S', 'Y', 'C' and 'B' give characters of their own and
  // are sent with scan() where a test wants them.)
  void press(char key) { scan(kScan.at(key)); }
  void type(const std::string &keys) {
    for (char k : keys) press(k);
  }
  // Sends a command frame from the client and runs the server until read.
  void command(char letter, const std::string &payload) {
    client->send_frame(letter, payload);
    step_until([&] {
      int unread = 0;
      ioctl(conn->fd, FIONREAD, &unread);
      return unread == 0 && conn->frame_head_got == 0;
    });
  }
  // Every packet the client got so far (the loop is turned to deliver them).
  std::string packets() {
    for (int turn = 0; turn < 6; ++turn) {
      app_step(0);
      client->poll();
    }
    return client->received();
  }
  std::string input() const { return conn->input != nullptr ? conn->input : ""; }
  std::string typed() const { return std::string(conn->keybuf, conn->key_len); }

  std::unique_ptr<Client> client;
  uiconn_rec *conn = nullptr;
};

}  // namespace uitest
