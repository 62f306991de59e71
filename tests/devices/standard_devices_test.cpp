// The standard Linux devices that can be tried on any machine: the
// backlight class on a folder of files, input events through a FIFO into
// the running server, and every kind of bad setting.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "board/backlight_sysfs.h"
#include "board/board.h"
#include "core/uiconn.h"
#include "runtime/control.h"
#include "tests/support/display_fixture.h"
#include "tests/support/server_fixture.h"

namespace {

// A temporary folder, removed at the end.
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp replaces the six X characters in place, so the template must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/uisvr-devices-XXXXXX";
    path = mkdtemp(name);
  }
  // Runs also when a failed ASSERT leaves the test early, so the folder goes with all that the
  // test wrote in it.
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  // The temporary stream is closed at the end of the statement, so the whole text is in the file
  // before the code under test opens it. An existing file is replaced.
  void write(const std::string &file, const std::string &text) const { std::ofstream(path + "/" + file) << text; }
  // Gives the file with its newline, so expected values need theirs too. A file that cannot be
  // opened reads as an empty string and makes the comparison fail.
  std::string read(const std::string &file) const {
    std::ifstream in(path + "/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// A backlight class device's files.
struct BacklightDir : TempDir {
  BacklightDir(const char *max, const char *now) {
    write("max_brightness", max);
    write("brightness", now);
    write("bl_power", "0\n");
  }
};

// The steps share one board and one panel, so each starts from the state the step before it left;
// their order is part of the test.
TEST(BacklightSysfsTest, TheSwitchTheDimLevelAndThePowerDownCombine) {
  BacklightDir dir("255\n", "100\n");
  board b{};
  fbdev_backlight panel{};
  // Fills in the board's switch and the panel's dim and blank calls, which all work on the same
  // folder.
  sysfs_backlight(&b, dir.path.c_str(), &panel);
  EXPECT_TRUE(panel.can_dim);
  struct Step {
    const char *what;
    // Lambdas without captures convert to a plain function pointer; that is why the board and the
    // panel are passed as arguments.
    int (*act)(board &, fbdev_backlight &);
    const char *brightness, *bl_power;
  };
  // Dimming 255 gives 255 / 4 = 63, rounded down. Powering down changes only bl_power and leaves
  // 63 in brightness, so powering up needs no new level. Bright returns to the 100 found at start,
  // not to the maximum of 255.
  const Step steps[] = {
      {"on: the level found at start", [](board &x, fbdev_backlight &) { return x.backlight(1); }, "100\n", "0\n"},
      {"off", [](board &x, fbdev_backlight &) { return x.backlight(0); }, "0\n", "0\n"},
      {"on again", [](board &x, fbdev_backlight &) { return x.backlight(1); }, "100\n", "0\n"},
      {"dim: a quarter of the maximum", [](board &, fbdev_backlight &p) { return p.dim(1); }, "63\n", "0\n"},
      {"powered down", [](board &, fbdev_backlight &p) { return p.blank(1); }, "63\n", "4\n"},
      {"up again", [](board &, fbdev_backlight &p) { return p.blank(0); }, "63\n", "0\n"},
      {"bright", [](board &, fbdev_backlight &p) { return p.dim(0); }, "100\n", "0\n"},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.act(b, panel), 0);
    EXPECT_EQ(dir.read("brightness"), s.brightness);
    EXPECT_EQ(dir.read("bl_power"), s.bl_power);
  }
}

TEST(BacklightSysfsTest, AnOnOffBacklightCannotDimAndIsSwitchedAtItsMaximum) {
  // The level found at start is 0, so switching on cannot simply restore it as in the test above:
  // the backlight would stay dark. With a maximum of 1 there is also no level between off and on.
  BacklightDir dir("1\n", "0\n");  // a gpio-backlight, off at start
  board b{};
  fbdev_backlight panel{};
  sysfs_backlight(&b, dir.path.c_str(), &panel);
  EXPECT_FALSE(panel.can_dim);
  EXPECT_EQ(b.backlight(1), 0);
  EXPECT_EQ(dir.read("brightness"), "1\n");
}

TEST(BacklightSysfsTest, AMissingDeviceFailsEverySwitch) {
  board b{};
  // The panel may be null when only the board's switch is wanted.
  sysfs_backlight(&b, "/nonexistent/backlight", nullptr);
  // The capture starts after the set-up call, so the message has to come from the switching
  // itself.
  testing::internal::CaptureStderr();
  EXPECT_EQ(b.backlight(1), -1);
  EXPECT_EQ(b.backlight(1), -1);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("/nonexistent/backlight: no max_brightness: No such file or directory"), std::string::npos)
      << log;
}

TEST(BacklightNoneTest, NoneSwitchesNothingAndNeedsNoDevice) {
  setenv("UISVR_BACKLIGHT", "none", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_board()->backlight(1), 0);
  EXPECT_EQ(get_board()->backlight(0), 0);
  // Having no backlight is a valid choice here, so it must not leave even a warning in the log.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// One bad setting: the variables, the device that must then fail to open,
// and the log line that says why.
struct BadSetting {
  // Also the last part of the test's name, so it may hold only letters, digits and underscores.
  const char *name;
  const char *variable, *value;
  const char *keymap;  // UISVR_KEYMAP's text (written to a file), or null
  // Selects the call that must return -1: panel_open, keys_open or backlight.
  enum { PANEL, KEYS, BACKLIGHT } device;
  // Looked for as a part of the log, so a case can leave out what changes from run to run, such as
  // the temporary folder in front of /keymap.
  const char *says;
};

// Without this, a failing case would be printed as the raw bytes of the struct. GoogleTest finds
// it through the argument's namespace, so it must stay beside the type.
void PrintTo(const BadSetting &c, std::ostream *os) { *os << c.name; }

class BadSettingTest : public testing::TestWithParam<BadSetting> {};

TEST_P(BadSettingTest, IsLoggedOnceAndTheDeviceIsMissing) {
  const BadSetting &c = GetParam();
  TempDir dir;
  setenv(c.variable, c.value, 1);
  // The file has to be complete and its path in the environment before the keys are opened below.
  if (c.keymap != nullptr) {
    dir.write("keymap", c.keymap);
    setenv("UISVR_KEYMAP", (dir.path + "/keymap").c_str(), 1);
  }
  // Started before get_board(), so a line logged there counts as much as one logged by the open
  // call.
  testing::internal::CaptureStderr();
  const board *b = get_board();
  int result = c.device == BadSetting::PANEL ? b->panel_open()
               : c.device == BadSetting::KEYS ? b->keys_open()
                                               : b->backlight(1);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, -1);
  EXPECT_NE(log.find(c.says), std::string::npos) << log;
  // The first newline must be the last character, which means exactly one line. An empty log would
  // pass here, as both sides become npos, but it has already failed the search above.
  EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
}

const BadSetting kBadSettings[] = {
    {"UnknownPanelKind", "UISVR_PANEL", "drm:/dev/dri/card0", nullptr, BadSetting::PANEL,
     "UISVR_PANEL=\"drm:/dev/dri/card0\": unknown kind (expected fbdev:PATH)"},
    {"RelativePanelPath", "UISVR_PANEL", "fbdev:fb0", nullptr, BadSetting::PANEL, "not an absolute path"},
    {"MissingFrameBuffer", "UISVR_PANEL", "fbdev:/dev/nonexistent-fb", nullptr, BadSetting::PANEL,
     "/dev/nonexistent-fb: No such file or directory"},
    {"NotAFrameBuffer", "UISVR_PANEL", "fbdev:/dev/null", nullptr, BadSetting::PANEL,
     "/dev/null: not a frame buffer"},
    {"UnknownKeysKind", "UISVR_KEYS", "kbd:/dev/input/event0", nullptr, BadSetting::KEYS,
     "UISVR_KEYS=\"kbd:/dev/input/event0\": unknown kind (expected evdev:PATH)"},
    {"MissingInputDevice", "UISVR_KEYS", "evdev:/dev/input/nonexistent", nullptr, BadSetting::KEYS,
     "/dev/input/nonexistent: No such file or directory"},
    {"BadKeyMapLine", "UISVR_KEYS", "evdev:/dev/null", "KEY_1 0x53\n# fine\nKEY_TWO 0x52\n", BadSetting::KEYS,
     "/keymap:3: unknown key \"KEY_TWO\""},
    {"UnknownBacklightKind", "UISVR_BACKLIGHT", "gpio:/dev/gpio", nullptr, BadSetting::BACKLIGHT,
     "UISVR_BACKLIGHT=\"gpio:/dev/gpio\": unknown kind (expected sysfs:PATH or none)"},
};

INSTANTIATE_TEST_SUITE_P(Each, BadSettingTest, testing::ValuesIn(kBadSettings),
                         [](const testing::TestParamInfo<BadSetting> &i) { return i.param.name; });

// The server with its keys from an input device: a FIFO standing in for
// /dev/input/eventN, written with the kernel's event records.
class EvdevServerTest : public uitest::PlainServerTest {
 protected:
  // Keeps the base fixture's options except for the keypad, as the keys of these tests come from
  // the FIFO.
  sim::DeviceRootOptions root_options() override {
    sim::DeviceRootOptions o = PlainServerTest::root_options();
    o.keypad = false;
    return o;
  }
  // The FIFO and the variable that names it must both exist before the server opens its keys,
  // which has happened by the time the base SetUp returns.
  void prepare_root(sim::DeviceRoot &r) override {
    PlainServerTest::prepare_root(r);
    fifo = r.path() + "/event0";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("UISVR_KEYS", ("evdev:" + fifo).c_str(), 1);
  }
  void SetUp() override {
    PlainServerTest::SetUp();
    ASSERT_GE(ctx->kbd_fd, 0);
    // Opening a FIFO for writing blocks until it has a reader. The check of kbd_fd above makes
    // sure that the server holds the other end, so the test cannot hang here.
    writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    client = connect();
  }
  void TearDown() override {
    // The descriptor is -1 when set-up stopped early or when a test has closed it itself.
    if (writer >= 0) close(writer);
    PlainServerTest::TearDown();
  }
  // Sends events and runs the server until it has read them all.
  void events(std::initializer_list<input_event> list) {
    // Whole records are written, as a kernel input device delivers them. A failed ASSERT leaves
    // only this function, not the test that called it.
    for (input_event e : list) ASSERT_EQ(write(writer, &e, sizeof(e)), static_cast<ssize_t>(sizeof(e)));
    // FIONREAD gives the number of bytes still in the FIFO; zero means that the server has taken
    // every record.
    step_until([&] {
      int unread = 0;
      ioctl(ctx->kbd_fd, FIONREAD, &unread);
      return unread == 0;
    });
  }
  // Fields set by name: the time fields differ with the target (a
  // struct timeval, or __sec and __usec where time_t has 64 bits on a
  // 32-bit target, as on Debian 13's ARM).
  static input_event event(int type, int code, int value) {
    input_event e{};
    e.type = static_cast<uint16_t>(type);
    e.code = static_cast<uint16_t>(code);
    e.value = value;
    return e;
  }
  // The kernel's values are 1 for a press, 0 for a release and 2 for the repeat of a held key.
  static input_event key(int code, int value) { return event(EV_KEY, code, value); }
  static input_event syn() { return event(EV_SYN, SYN_REPORT, 0); }
  // The client is polled after each server step, so packets that leave over several turns are
  // still collected.
  std::string packets() {
    for (int turn = 0; turn < 6; ++turn) {
      app_step(10);
      client->poll();
    }
    return client->received();
  }
  std::string fifo;
  int writer = -1;
  std::unique_ptr<uitest::Client> client;
};

TEST_F(EvdevServerTest, KeyEventsReachTheClientAsTheTerminalsKeys) {
  client->send_frame('i', "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n");
  // No key is sent before the client's screen is in front and takes input.
  step_until([&] { return ctx->fg_conn != nullptr && ctx->fg_conn->mode == MODE_INPUT; });
  events({key(KEY_2, 1), syn(), key(KEY_2, 2), syn(), key(KEY_2, 0), syn(),  // a held key: one '2'
          event(EV_MSC, MSC_SCAN, 0x1f), key(KEY_0, 1), key(KEY_0, 0), syn(),
          key(KEY_Q, 1), key(KEY_Q, 0), syn(),  // not in the map
          key(KEY_KP0, 1), key(KEY_KP0, 0), key(KEY_1, 1), key(KEY_1, 0), syn(),
          key(KEY_KPSLASH, 1), key(KEY_KPSLASH, 0), syn()});  // '#': the number
  EXPECT_EQ(packets(), "K00012K00010K00010K00011I00042001");
}

TEST_F(EvdevServerTest, ADeviceThatGoesAwayIsLoggedOnceAndOpenedAgainWhenItIsBack) {
  testing::internal::CaptureStderr();
  close(writer);  // the device goes: the reader sees the hang-up
  writer = -1;
  step_until([&] { return ctx->kbd_fd < 0; });
  // The FIFO is still in the folder, so it can be opened again for reading although nobody is
  // writing to it yet.
  for (int k = 0; k < 3; ++k) app_advance(1000);  // it is looked for again each second
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_GE(ctx->kbd_fd, 0) << log;
  EXPECT_NE(log.find(fifo + ": gone; opened again when it comes back"), std::string::npos) << log;
  EXPECT_NE(log.find(fifo + ": back"), std::string::npos) << log;
  // Opened only after kbd_fd is valid again; without a reader this call would block.
  writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // The client is the one connected in SetUp, so the key that arrives also shows that its
  // connection outlived the loss of the device.
  client->send_frame('T', "disp\n<Ltext\n");
  events({key(KEY_F1, 1), key(KEY_F1, 0), syn()});
  EXPECT_EQ(packets(), "K0001W");
}

}  // namespace
