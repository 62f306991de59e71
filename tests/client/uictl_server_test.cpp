// uictl sessions against the real server in this process: what the first
// command of a session shows is still the connection's screen when the
// next one acts on it, and the keys typed on it come back to the session.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

#include "core/uisvr.h"
#include "tests/client/uictl_process.h"
#include "tests/support/server_fixture.h"

namespace {

using clienttest::Result;
using clienttest::Uictl;

class UictlServerTest : public uitest::ServerTest {
 protected:
  // The foreground connection, once the server has one.
  uiconn_rec *foreground() {
    std::vector<uiconn_rec *> c = connections();
    return c.empty() ? nullptr : c[0];
  }
  // A key pressed on the virtual keypad, run until the server read it.
  void press(uint8_t scan) {
    ASSERT_TRUE(root->keypad().send(scan));
    ASSERT_TRUE(step_until([&] {
      int unread = 0;
      ioctl(ctx->kbd_fd, FIONREAD, &unread);
      return unread == 0;
    }));
  }
  // Runs the server until uictl has ended, then takes what it printed.
  Result run_to_end(Uictl &u) {
    EXPECT_TRUE(step_until([&] { return u.ended(0); }));
    return u.finish();
  }
};

// A name typed by multi-tap (5 five times: J; 6 four times: o; then OK)
// into the prompt of the same session, which switched it to the alphabet.
TEST_F(UictlServerTest, ASessionTypesANameIntoItsOwnPrompt) {
  ASSERT_TRUE(root->keypad().wait_connected());
  Uictl u;
  u.start({"input", R"(disp\n<MName:\n<i1\n)", "--", "method", "alphabet", "--", "events", "--until", "I"});
  ASSERT_TRUE(step_until([&] {
    uiconn_rec *c = foreground();
    return c != nullptr && mode_is_input(c->mode) && c->input_method == INPUT_METHOD_ALPHABET;
  }));
  for (int i = 0; i < 5; ++i) press(0x42);
  for (int i = 0; i < 4; ++i) press(0x41);
  press(0x11);  // OK
  Result r = run_to_end(u);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "K 5\nK 5\nK 5\nK 5\nK 5\nK 6\nK 6\nK 6\nK 6\nI Jo\n");
  EXPECT_TRUE(step_until([&] { return foreground() == nullptr; })) << "the session's connection stays";
}

// get answers on the connection that has the input screen: in one session
// the text set by an earlier command comes back.
TEST_F(UictlServerTest, GetAnswersWithinTheSession) {
  Uictl u;
  u.start({"input", R"(disp\n<MNo:\n<i1\n)", "--", "set-input", "2001", "--", "get"});
  Result r = run_to_end(u);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2001\n");
}

// A session on standard input keeps its screen as long as the input stays
// open; its end ends the session and the connection.
TEST_F(UictlServerTest, AStandardInputSessionHoldsItsScreenUntilTheInputEnds) {
  Uictl u;
  u.start({"-f", "-"}, "", -1, /*keep_input=*/true);
  u.write_input("text 'disp\\n<LHeld\\n'\n");
  ASSERT_TRUE(step_until([&] {
    uiconn_rec *c = foreground();
    return c != nullptr && c->text != nullptr && std::string(c->text) == "disp\n<LHeld\n";
  }));
  u.write_input("hold\n");
  EXPECT_FALSE(u.ended(0));
  u.close_input();
  Result r = run_to_end(u);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(step_until([&] { return foreground() == nullptr; }));
}

}  // namespace
