// The application's tests, on the test kit: the installed server on a
// virtual terminal, my-app as a child process, keys pressed by name, the
// panel compared with the pictures of golden/.
//
// The build passes MY_APP (the program) and GOLDEN_DIR (this folder's
// golden/), so that ctest finds both from its own folder and
//   UISVR_TESTKIT_UPDATE=1 ctest
// writes new pictures into golden/ here, to look at before committing.
#include <gtest/gtest.h>
#include <uisvr/testkit.h>

#include <string>

namespace {

std::string golden(const std::string &name) { return std::string(GOLDEN_DIR) + "/" + name + ".png"; }

class MyAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    term.start_app(MY_APP);
    ASSERT_TRUE(term.wait_for_png(golden("idle")));
  }

  uisvr::testkit::Terminal term;
};

TEST_F(MyAppTest, MenuMovesOpensAndGoesBack) {
  term.tap("select");
  ASSERT_TRUE(term.wait_for_png(golden("menu")));
  term.tap("right");
  ASSERT_TRUE(term.wait_for_png(golden("menu_about")));
  term.tap("select");
  ASSERT_TRUE(term.wait_for_png(golden("about")));
  term.tap("softright");
  ASSERT_TRUE(term.wait_for_png(golden("menu_about")));
  term.tap("softright");
  EXPECT_TRUE(term.wait_for_png(golden("idle")));
}

// The reset key acts while a client is connected, as my-app is: held 12 s
// of the server's clock, it wipes the flash and asks for a reboot.
TEST_F(MyAppTest, FactoryResetWhileConnected) {
  term.press("reset");
  term.advance(12000);
  term.release("reset");
  EXPECT_TRUE(term.wait_for_svcctl("start reboot"));
  EXPECT_EQ(term.syscfg("SIP_LOCAL_PHONE_NUM"), "");
}

}  // namespace
