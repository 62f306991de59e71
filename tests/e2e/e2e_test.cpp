// End to end: the uisvr binary as a child process on the virtual hardware,
// driven by uictl and the client library, with keys from the virtual keypad;
// the frames it sends are checked pixel for pixel.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <uisvr/uiclient.h>
#include "tests/support/display_fixture.h"

namespace {

using uitest::Frame;
using uitest::kBlack;
using uitest::kStartColour;
using uitest::kTitleColour;
using uitest::SameFrame;

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::DeviceRootOptions options;
    options.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}};
    root = std::make_unique<sim::DeviceRoot>(options);  // sets UISVR_ROOT for the children
    uitest::write_plain_pictures(*root);
    log_path = root->file("/tmp/uisvr.log");
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
      int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      execl(UISVR_BINARY, UISVR_BINARY, static_cast<char *>(nullptr));
      _exit(127);
    }
    // Switching the backlight on is the last step of start-up.
    ASSERT_TRUE(root->gpio().wait_until([&] { return root->gpio().line_value(7) == 1; }));
    ASSERT_TRUE(root->keypad().wait_connected());
  }
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  // Runs uictl with `args`; its exit status, standard output in *out.
  int uictl(const std::vector<std::string> &args, std::string *out = nullptr) {
    std::string path = root->file("/tmp/uictl.out");
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char *> argv{const_cast<char *>(UICTL_BINARY)};
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(UICTL_BINARY, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (out != nullptr) *out = read_file(path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool wait_frames(uint64_t n) { return root->panel().wait_for_frames(n); }
  // Waits until the server has run every frame `fd` sent so far: an icon
  // command with no icon only pushes the frame.
  void barrier(int fd) {
    uint64_t n = root->panel().frame_count();
    ASSERT_EQ(uiclient_icon(fd, 0, 0), 0);
    ASSERT_TRUE(wait_frames(n + 1));
  }
  // Reads events until `count` have come.
  std::string events(int fd, uiclient_parser &parser, int count) {
    std::string got;
    uiclient_event ev;
    for (int k = 0; k < count; ++k) {
      if (uiclient_read_event(fd, &parser, &ev, 5000) != 1) break;
      got += ev.type + ev.payload + " ";
    }
    return got;
  }

  std::unique_ptr<sim::DeviceRoot> root;
  std::string log_path;
  pid_t server = -1;
};

TEST_F(EndToEndTest, UictlDrivesThePanel) {
  uint64_t frames = root->panel().frame_count();
  ASSERT_EQ(uictl({"fulltext", "disp\\n<LHello\\n"}), 0);
  ASSERT_TRUE(wait_frames(frames + 1));
  Frame hello;
  hello.fill(0, 159, 0, 127, kStartColour).text(50, 92, large_font, "Hello", kBlack);
  EXPECT_TRUE(SameFrame(root->panel().frame(), hello));

  ASSERT_EQ(uictl({"icon", "mute", "on"}), 0);
  ASSERT_TRUE(wait_frames(frames + 2));
  hello.fill(144, 159, 112, 127, uitest::kMuteColour);
  EXPECT_TRUE(SameFrame(root->panel().frame(), hello));

  std::string out;
  // Nothing typed: uictl gives up with status 3. That the server sends no
  // answer at all is shown by the events that follow a 'G' in
  // KeysFromTheKeypadReachTheClientAndThePanel.
  EXPECT_EQ(uictl({"get", "--timeout", "300"}, &out), 3) << out;
}

TEST_F(EndToEndTest, UictlReportsAMissingServer) {
  std::string out;
  EXPECT_EQ(uictl({"--socket", root->file("/tmp/nobody"), "text", "disp\\n<MA\\n"}, &out), 1);
  EXPECT_NE(out.find("cannot connect"), std::string::npos) << out;
}

TEST_F(EndToEndTest, KeysFromTheKeypadReachTheClientAndThePanel) {
  int fd = uiclient_connect(nullptr);
  ASSERT_GE(fd, 0);
  uint64_t frames = root->panel().frame_count();
  ASSERT_EQ(uiclient_input(fd, "disp\n<MNumber\n<i1\n"), 0);
  ASSERT_TRUE(wait_frames(frames + 1));
  // Nothing typed yet: no answer, so the keys' events are the next to come.
  ASSERT_EQ(uiclient_get(fd), 0);
  for (uint8_t scan : {0x53, 0x52, 0x51}) {  // 1 2 3
    ASSERT_TRUE(root->keypad().press(scan));
    ASSERT_TRUE(root->keypad().release(scan));
  }
  uiclient_parser parser;
  EXPECT_EQ(events(fd, parser, 3), "K1 K2 K3 ");
  // Each key wakes the panel and redraws the line: the last frame shows it.
  Frame typed;
  typed.fill(0, 159, 0, 127, kStartColour).fill(0, 159, 110, 127, kTitleColour);
  typed.text(28, 127, middle_font, "Extension 305", kBlack);
  typed.text(44, 87, large_font, "Number", kBlack).text(62, 65, large_font, "123", kBlack);
  EXPECT_TRUE(root->panel().wait_until([&] { return SameFrame(root->panel().frame(), typed); }));
  ASSERT_TRUE(root->keypad().press(0x21));  // '#': the number goes to the client
  EXPECT_EQ(events(fd, parser, 1), "I123 ");
  close(fd);
}

TEST_F(EndToEndTest, APasswordReachesNoOutputOfTheServer) {
  int fd = uiclient_connect(nullptr);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(uiclient_password(fd, "disp\n<MPIN\n<i1\n"), 0);
  barrier(fd);
  uiclient_parser parser;
  // Some DTMF digits, then multi-tap letters.
  for (uint8_t scan : {0x31, 0x32, 0x33}) ASSERT_TRUE(root->keypad().press(scan));  // 9 8 7
  EXPECT_EQ(events(fd, parser, 3), "K9 K8 K7 ");
  ASSERT_EQ(uiclient_method(fd, UICLIENT_ALPHABET), 0);
  barrier(fd);
  for (uint8_t scan : {0x41, 0x41, 0x11}) ASSERT_TRUE(root->keypad().press(scan));  // 6 6: 'm', select
  EXPECT_EQ(events(fd, parser, 3), "K6 K6 I987m ");
  close(fd);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  server = -1;
  std::string log = read_file(log_path);
  for (const char *leak : {"key event", "stext=", "key='", "987", "=m"})
    EXPECT_EQ(log.find(leak), std::string::npos) << leak << " in:\n" << log;
}

}  // namespace
