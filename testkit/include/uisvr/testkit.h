// uisvr test kit: a virtual terminal for an application's own GoogleTest
// tests.
//
// A Terminal is a fresh device root (a folder under $TMPDIR, /tmp when
// unset) with the virtual hardware on it (panel, keypad, GPIO, flash images,
// the service controller's FIFO, the five pictures), the uisvr server
// running on it as a child process on the manual clock, and, once
// start_app() is called, the application under test as a second child with
// UISVR_ROOT naming the root. Each child leads a process group of its own,
// which holds whatever it starts. The test presses keys by
// name, moves the server's clock, waits for frames or for a condition, and
// compares the panel with PNG files:
//
//   #include <gtest/gtest.h>
//   #include <uisvr/testkit.h>
//
//   TEST(MyApp, OpensTheMenu) {
//     uisvr::testkit::Terminal term;
//     term.start_app("./my-app");
//     ASSERT_TRUE(term.wait_for_png("golden/idle.png"));
//     term.tap("select");
//     EXPECT_TRUE(term.wait_for_png("golden/menu.png"));
//     term.advance(30000);  // 30 s pass: the panel dims
//   }
//
// Every wait has a safety timeout (TerminalOptions::timeout) and ends as soon
// as what it waits for holds: a test never sleeps. The destructor ends both
// children's process groups (SIGTERM, then SIGKILL to what still runs after
// the timeout), reaps the children and removes the device root; when the
// test has failed by then, it prints the end of both programs' output. Each
// program's log keeps at most TerminalOptions::log_bytes of its output. Terminals may follow one another in one test process; only one may
// exist at a time (the device root sets UISVR_ROOT for the process): a second
// one throws std::logic_error.
//
// Building: C++17. CMake: find_package(uisvr-client COMPONENTS testkit) and
// link uisvr::testkit (it brings GoogleTest, libpng and threads). Failures to set up
// (no server binary, a server that exits at start) throw std::runtime_error,
// which GoogleTest reports as a failed test.
#pragma once

#if __cplusplus < 201703L
#error "<uisvr/testkit.h> needs C++17 or later (-std=c++17)"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The server the kit starts by default: the uisvr installed with the kit.
// The CMake package defines it (PREFIX/sbin/uisvr); else the header the
// install made beside this one names it; else the firmware's place.
#if __has_include(<uisvr/testkit_install.h>)
#include <uisvr/testkit_install.h>
#endif
#ifndef UISVR_TESTKIT_SERVER
#ifdef UISVR_TESTKIT_INSTALLED_SERVER
#define UISVR_TESTKIT_SERVER UISVR_TESTKIT_INSTALLED_SERVER
#else
#define UISVR_TESTKIT_SERVER "/usr/sbin/uisvr"
#endif
#endif
// The default artwork installed with the kit (PREFIX/share/uisvr/icon): the
// five pictures the terminal shows.
#ifndef UISVR_TESTKIT_PICTURES
#ifdef UISVR_TESTKIT_INSTALLED_PICTURES
#define UISVR_TESTKIT_PICTURES UISVR_TESTKIT_INSTALLED_PICTURES
#else
#define UISVR_TESTKIT_PICTURES "/usr/share/uisvr/icon"
#endif
#endif

namespace uisvr::testkit {

struct TerminalOptions {
  // The server binary to start. Empty: $UISVR_TESTKIT_SERVER when that is
  // set and not empty, else installed_server.
  std::string server;
  std::string installed_server = UISVR_TESTKIT_SERVER;
  // A folder whose *.bmp files become the terminal's pictures; empty: simple
  // placeholder patterns.
  std::string pictures = UISVR_TESTKIT_PICTURES;
  // System configuration keys written into the flash before the server
  // starts: KEY, value.
  std::vector<std::pair<std::string, std::string>> syscfg = {{"SIP_LOCAL_PHONE_NUM", "305"}};
  // Where a failed comparison writes NAME.actual.png and NAME.diff.png.
  // Empty: $UISVR_TEST_OUTPUT when set, else the current directory.
  std::string output_dir;
  // The safety timeout of every wait.
  std::chrono::milliseconds timeout{5000};
  // How long a program is given to end after TERM before its group is
  // killed: at the terminal's end, in stop_app(), and for what an
  // application that ended left running when the next one starts.
  std::chrono::milliseconds stop_grace{5000};
  // Extra environment of the server ("NAME=value"), e.g. UISVR_LOG_LEVEL=3.
  std::vector<std::string> server_env;
  // How much of each program's output its log keeps, on disk and in
  // app_log() and server_log(): the first half and the last half, with a
  // line between them saying how many bytes were cut.
  size_t log_bytes = 2 * 1024 * 1024;
};

// The keys by name, as the simulator's automation routes name them
// (docs/automation.md), in any case:
//   "0" ... "9", "star" or "*", "hash" or "#"   the digit pad
//   "softleft"  "softright"                     the two soft keys under the panel
//   "ok" or "select", "clear"                   the middle key and the clear key
//   "left"  "right"                             the navigation keys
//   "fcn"  "reset"                              Fcn (the digits' second meaning) and reset
//   "y" or "yes", "b", "v"                      the remaining keys
// The scan code a name stands for; -1 for a name that is not one of these.
int key_scan_code(std::string_view name);

// A rectangle of the panel's picture, in PNG coordinates (x to the right,
// y down from the top row), e.g. where an application shows the time.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

class Terminal {
 public:
  // Builds the device root, starts the server on it and waits until it has
  // finished its start-up (keypad connected, backlight on). Throws
  // std::runtime_error, saying what failed.
  explicit Terminal(TerminalOptions options = TerminalOptions());
  ~Terminal();
  Terminal(const Terminal &) = delete;
  Terminal &operator=(const Terminal &) = delete;

  // The device root, and where a terminal path lies in it:
  // file("/dev/fla5") is ROOT/dev/fla5.
  const std::string &root() const;
  std::string file(std::string_view terminal_path) const;

  // ------------------------------------------------------------ programs

  // Starts the application under test with `args` (argv[1] on), this
  // process's environment, UISVR_ROOT set to the root, and `env`
  // ("NAME=value") on top. Its output goes to a log (app_log()). Throws
  // std::runtime_error when one is running already or it cannot be started.
  void start_app(const std::string &path, const std::vector<std::string> &args = {},
                 const std::vector<std::string> &env = {});
  bool app_running();
  // Waits for the application to end by itself: its wait status (as
  // waitpid's), or -1 when it still runs after the timeout or was never
  // started.
  int wait_app_exit();
  // SIGTERM to its process group, then SIGKILL to what of the group has not
  // ended within the timeout; reaps it. Its wait status, or -1 when none was
  // running. What an application that ended by itself left running in its
  // group is ended here too, and by the next start_app().
  int stop_app();
  bool server_running();
  // What each program wrote to its standard output and error so far, as its
  // log keeps it (TerminalOptions::log_bytes).
  std::string app_log() const;
  std::string server_log() const;

  // ---------------------------------------------------------------- keys

  // One transition of a key named as key_scan_code() names them; throws
  // std::invalid_argument for an unknown name. A release sends the press
  // code with bit 7 set.
  void press(std::string_view key);
  void release(std::string_view key);
  // Press and release.
  void tap(std::string_view key);
  // A tap of each character's key, e.g. tap_digits("2001#").
  void tap_digits(std::string_view digits);

  // --------------------------------------------------------------- clock

  // The server's clock moves on by `ms` (0 to 86 400 000), running every
  // timer that comes due; what those timers sent to the panel is there when
  // it returns. Gives the server's timer clock (ms since its start); throws
  // std::runtime_error when the server does not answer.
  int64_t advance(int64_t ms);
  int64_t clock_ms();

  // -------------------------------------------------------------- panel

  // The frame on the panel's glass: 160 x 128 pixels, three bytes each
  // (6-bit red, green, blue), the top row first; all zero before the first.
  std::vector<uint8_t> frame() const;
  uint64_t frame_count() const;  // full frames the panel received so far
  // Waits for a frame sent after the last press, release, tap or advance
  // (or after the start, when there was none). False after the timeout.
  bool wait_for_frame();
  // Waits until pred() holds, evaluated again after each request to the
  // panel or the GPIO and each write to the FIFO. False after the timeout.
  bool wait_until(const std::function<bool()> &pred);
  // Whether the panel shows exactly the picture in `png_path` (160 x 128).
  // On a difference, NAME.actual.png and NAME.diff.png (the differing pixels
  // in red over a dimmed copy) are written into the output folder and the
  // message names them; while a recording runs, NAME.uirec too: the
  // session up to then, which replays_equal() and uisvr-replay play back.
  // Pixels inside an `ignore` area are not compared.
  ::testing::AssertionResult matches_png(const std::string &png_path, const std::vector<Area> &ignore = {});
  // Waits until the panel shows the picture, then as matches_png. With
  // UISVR_TESTKIT_UPDATE=1 in the environment it writes the panel into
  // `png_path` instead, once the panel has been still for a moment: to make
  // the golden pictures; look at them before committing them.
  ::testing::AssertionResult wait_for_png(const std::string &png_path, const std::vector<Area> &ignore = {});
  // The backlight's GPIO line: 1 on, 0 off, -1 never set.
  int backlight() const;

  // -------------------------------------------------------------- flash

  // The bytes of a registry area on /dev/syscfg (hwinfo: on /dev/hwinfo);
  // empty when the area is missing or empty.
  std::string registry(const std::string &area, bool hwinfo = false) const;
  // A KEY="value" line of the system configuration (the registry area
  // "syscfg"): the value, or empty.
  std::string syscfg(const std::string &key) const;
  // A whole partition image: "fla5", "fla6", "fla7", "syscfg", "hwinfo".
  std::vector<uint8_t> partition(const std::string &name) const;

  // ------------------------------------------------- service controller

  // Every byte the server wrote into /tmp/svcctl so far: its commands, such
  // as "start reboot" (written without a newline), one after another.
  std::string svcctl() const;
  // The same, split at newlines.
  std::vector<std::string> svcctl_lines() const;
  // Waits until `text` is in svcctl().
  bool wait_for_svcctl(const std::string &text);

  // ----------------------------------------------------------- recording

  // Records the session into `path`, in the format of uisvr-sim --record
  // (docs/recording.md): the server is started again, as a reboot does,
  // and everything it is given from that start (keys, clock steps, the
  // clients' connections and bytes), everything it sends (frames, device
  // requests, packets, the FIFO) and the start state it started from (the
  // pictures and the flash) are kept. Call it before start_app(): an
  // application that runs already loses its connection, as on a reboot.
  // While it runs, each key and clock step returns once the server has
  // finished with it. Throws std::logic_error when a recording runs
  // already, std::runtime_error when the server does not start again.
  void start_recording(const std::string &path);
  // Ends the recording and writes its file. Throws std::logic_error when
  // none runs, std::runtime_error when the file cannot be written. A
  // recording still running at the terminal's end is written then.
  void stop_recording();
  bool recording() const;
  // With UISVR_TESTKIT_RECORD=1 in the environment, every terminal records
  // from its start, for its test's failure: when the test has failed by the
  // terminal's end, the session is written as SUITE.NAME.uirec into the
  // output folder (TerminalOptions::output_dir) and its path printed;
  // otherwise nothing is written. A start_recording() of the test's own
  // takes its place.

  struct Impl;

 private:
  void record_if_asked();
  std::unique_ptr<Impl> impl_;
};

// How replays_equal() plays a recording back.
struct ReplayOptions {
  // The server to replay against, chosen as TerminalOptions::server is.
  std::string server;
  std::string installed_server = UISVR_TESTKIT_SERVER;
  // Where the pictures of a differing frame go, in a folder named for the
  // recording: NAME/step-N.recorded.png, .replayed.png and .diff.png.
  // Empty: $UISVR_TEST_OUTPUT when set, else the current directory.
  std::string output_dir;
  // The bound of each wait for the server.
  std::chrono::milliseconds timeout{20000};
};

// Plays the recording at `path` (Terminal::start_recording, uisvr-sim
// --record or the simulator's page) back against the server: a fresh
// terminal with the recorded start state, the recorded keys, clock steps
// and clients' bytes (no application runs), every frame, device request,
// packet and FIFO byte checked against the recording. Fails at the first
// difference, naming its step and what differs, and for a frame the
// pictures it wrote; so a recording is a test as it stands:
//
//   TEST(Regressions, VolumeBox) {
//     EXPECT_TRUE(uisvr::testkit::replays_equal("recordings/volume-box.uirec"));
//   }
//
// Like a Terminal, it needs the process's device root: it fails while a
// Terminal exists.
::testing::AssertionResult replays_equal(const std::string &path, const ReplayOptions &options = ReplayOptions());

}  // namespace uisvr::testkit
