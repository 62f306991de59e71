// The recorded demo session (demo_session.sh) replayed with uisvr-replay:
// equal on this build's server, run by any command; a recording that
// differs by one pixel from what the server draws fails at the step of that
// frame; damaged files and servers that do not run get their own statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "recording/recording.h"
#include "tools/picture.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string output;
};

// Runs uisvr-replay with `args`, its output and exit status.
Ran replay(const std::vector<std::string> &args) {
  std::string command = std::string("'") + UISVR_REPLAY_BINARY + "'";
  for (const std::string &a : args) command += " '" + a + "'";
  Ran r;
  FILE *p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string output_dir(const std::string &name) {
  const char *dir = getenv("UISVR_TEST_OUTPUT");
  const fs::path path = fs::path(dir != nullptr ? dir : ".") / name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path.string();
}

rec::Recording demo() {
  rec::Recording r;
  std::string error;
  EXPECT_TRUE(rec::read_file(DEMO_RECORDING, &r, &error)) << error;
  return r;
}

std::string text(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

TEST(DemoReplay, TheRecordingHoldsTheSession) {
  const rec::Recording r = demo();
  std::vector<int64_t> clock_steps;
  int boots = 0;
  bool reboot_asked = false, name_typed = false, connected_again = false;
  for (const rec::Event &e : r.events) {
    if (e.kind == rec::Kind::boot) ++boots;
    if (e.kind == rec::Kind::clock) clock_steps.push_back(e.ms);
    if (e.kind == rec::Kind::fifo && text(e.bytes).find("start reboot") != std::string::npos) reboot_asked = true;
    // The typed text goes to the demo as an 'I' packet.
    if (e.kind == rec::Kind::packet && text(e.bytes).find("I0002Jo") != std::string::npos) name_typed = true;
    if (e.kind == rec::Kind::connect && boots == 2) connected_again = true;
  }
  EXPECT_EQ(boots, 2);
  EXPECT_EQ(clock_steps, (std::vector<int64_t>{30000, 30000, 12000}));  // dim, off, the reset's hold
  EXPECT_TRUE(reboot_asked);
  EXPECT_TRUE(name_typed);
  EXPECT_TRUE(connected_again);
  EXPECT_EQ(r.files.size(), 10u);  // five pictures, five partitions
}

TEST(DemoReplay, EveryFrameAndPacketIsEqualOnTheServer) {
  const Ran run = replay({DEMO_RECORDING});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("every frame and packet equal"), std::string::npos) << run.output;
}

TEST(DemoReplay, TheSimulatorReplaysItToo) {
  const std::string command = std::string("'") + UISVR_SIM_BINARY + "' --quiet --replay '" + DEMO_RECORDING + "' 2>&1";
  FILE *p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("every frame and packet equal"), std::string::npos) << output;
}

TEST(DemoReplay, TheServerMayBeAnyCommand) {
  const Ran run = replay({DEMO_RECORDING, "--server", "/usr/bin/env", "UISVR_LOG_LEVEL=1", UISVR_BINARY});
  EXPECT_EQ(run.status, 0) << run.output;
}

// The recording is edited as if the server had drawn one pixel of one
// frame differently when it was made: a replay of the unchanged server must
// stop at the first step that shows that frame, naming that pixel. The
// expected step and pixel are the edit's, found here, not the replay's.
TEST(DemoReplay, APixelChangedInOneFrameFailsAtItsStep) {
  rec::Recording r = demo();
  const std::vector<rec::Step> steps = rec::steps(r);
  // The first frame of the step where the demo says hello to "Jo": the
  // blob may be shown again later; its first showing is where it must fail.
  size_t blob = 0, step = 0;
  bool found = false;
  for (size_t s = 0; s < steps.size() && !found; ++s)
    if (r.events[steps[s].input].kind == rec::Kind::send &&
        text(r.events[steps[s].input].bytes).find("<MHello") != std::string::npos)
      for (size_t i = steps[s].input + 1; i < steps[s].end && !found; ++i)
        if (r.events[i].kind == rec::Kind::frame) {
          blob = r.events[i].blob;
          found = true;
        }
  ASSERT_TRUE(found);
  for (size_t s = 0; s < steps.size() && step == 0; ++s)
    for (size_t i = steps[s].input + 1; i < steps[s].end; ++i)
      if (r.events[i].kind == rec::Kind::frame && r.events[i].blob == blob) step = s + 1;
  const int x = 80, y = 64;  // from the top
  uint8_t &red = r.blobs[blob][3 * (y * 160 + x)];
  red ^= 1;
  const std::string edited = output_dir("replay-pixel") + "/edited.uirec";
  std::string error;
  ASSERT_TRUE(rec::write_file(edited, r, &error)) << error;

  const std::string out = output_dir("replay-pixel-pictures");
  const Ran run = replay({edited, "--out", out});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("step " + std::to_string(step) + " ("), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1 pixel differs, the first at x 80, y 64 from the top"), std::string::npos)
      << run.output;
  // The difference in red, 3 times magnified, at the pixel and nowhere else.
  pic::Image diff;
  ASSERT_TRUE(pic::read_png(out + "/step-" + std::to_string(step) + ".diff.png", &diff, &error)) << error;
  ASSERT_EQ(diff.width, 480);
  int reds = 0;
  for (int py = 0; py < diff.height; ++py)
    for (int px = 0; px < diff.width; ++px)
      if (diff.pixels[py * diff.width + px] == 0xff0000) {
        ++reds;
        EXPECT_EQ(px / 3, x);
        EXPECT_EQ(py / 3, y);
      }
  EXPECT_EQ(reds, 9);
  EXPECT_TRUE(fs::exists(out + "/step-" + std::to_string(step) + ".recorded.png"));
  EXPECT_TRUE(fs::exists(out + "/step-" + std::to_string(step) + ".replayed.png"));
}

// The server itself unchanged, its drawing changed by one pixel of one
// frame on the way to the panel (pixel_shim.cpp): the replay must stop at
// the step where the server sent that frame, naming the pixel. The frame's
// step is found here, in the recording.
TEST(DemoReplay, AServerThatDrawsOnePixelDifferentlyFailsAtThatFrame) {
  const rec::Recording r = demo();
  const std::vector<rec::Step> steps = rec::steps(r);
  const size_t frame = 40;
  size_t frames = 0, step = 0;
  for (size_t s = 0; s < steps.size() && step == 0; ++s)
    for (size_t i = steps[s].input + 1; i < steps[s].end; ++i)
      if (r.events[i].kind == rec::Kind::frame && ++frames == frame) step = s + 1;
  ASSERT_NE(step, 0u);
  const Ran run = replay({DEMO_RECORDING, "--out", output_dir("replay-shim"), "--server", PIXEL_SHIM,
                          std::to_string(frame), "80", "64", UISVR_BINARY});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("step " + std::to_string(step) + " ("), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("frame 40 differs: 1 pixel differs, the first at x 80, y 64 from the top"),
            std::string::npos)
      << run.output;
  // Unchanged (frame 0 is never written), the same command replays equal.
  const Ran same = replay({DEMO_RECORDING, "--server", PIXEL_SHIM, "0", "80", "64", UISVR_BINARY});
  EXPECT_EQ(same.status, 0) << same.output;
}

// A recording whose clock says 5 ms more after the dim step than the
// server's clock does fails at that step.
TEST(DemoReplay, TheServersClockIsCheckedAfterEachStep) {
  rec::Recording r = demo();
  const std::vector<rec::Step> steps = rec::steps(r);
  size_t step = 0;
  for (size_t s = 0; s + 1 < steps.size() && step == 0; ++s)
    if (r.events[steps[s].input].kind == rec::Kind::clock) step = s + 1;
  ASSERT_NE(step, 0u);
  rec::Event &next = r.events[steps[step].input];
  const int64_t clock = next.clock;
  next.clock += 5;
  const std::string edited = output_dir("replay-clock") + "/edited.uirec";
  std::string error;
  ASSERT_TRUE(rec::write_file(edited, r, &error)) << error;
  const Ran run = replay({edited});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("step " + std::to_string(step) + " (the clock moves on 30000 ms"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("the server's clock is at " + std::to_string(clock) + " ms, the recording's at " +
                            std::to_string(clock + 5) + " ms"),
            std::string::npos)
      << run.output;
}

// A device reply that failed when the session was recorded fails again in
// the replay: the recording is edited so that the backlight's switch at the
// first key failed (EIO). Were it not failed again, the replayed reply (0)
// would differ from the recorded one.
TEST(DemoReplay, AFailedDeviceReplyIsPlayedAgain) {
  rec::Recording r = demo();
  rec::Event *backlight = nullptr;
  bool after_key = false;
  for (rec::Event &e : r.events) {
    after_key = after_key || e.kind == rec::Kind::key;
    if (after_key && backlight == nullptr && e.kind == rec::Kind::device && e.device == rec::Device::gpio)
      backlight = &e;
  }
  ASSERT_NE(backlight, nullptr);
  backlight->result = -1;
  backlight->err = EIO;
  const std::string edited = output_dir("replay-failed-reply") + "/edited.uirec";
  std::string error;
  ASSERT_TRUE(rec::write_file(edited, r, &error)) << error;
  const Ran run = replay({edited});
  EXPECT_EQ(run.status, 0) << run.output;
}

uint32_t be32(const std::string &s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The APNG's chunks check, its frames are numbered as the extension of PNG
// has it, and a reader without animation sees the session's first frame.
TEST(DemoReplay, TheSessionBecomesAnAnimatedPng) {
  const std::string path = output_dir("replay-apng") + "/session.png";
  const Ran run = replay({DEMO_RECORDING, "--apng", path});
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string png = ss.str();
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  uint32_t frames = 0, controls = 0, next_seq = 0;
  bool seq_ok = true;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t n = be32(png, at);
    const std::string type = png.substr(at + 4, 4);
    ASSERT_EQ(be32(png, at + 8 + n), crc32(0, reinterpret_cast<const Bytef *>(png.data() + at + 4), n + 4)) << type;
    if (type == "acTL") frames = be32(png, at + 8);
    if (type == "fcTL") ++controls;
    if (type == "fcTL" || type == "fdAT") seq_ok = seq_ok && be32(png, at + 8) == next_seq++;
    at += 12 + n;
  }
  EXPECT_TRUE(seq_ok);
  EXPECT_EQ(frames, controls);
  EXPECT_GT(frames, 20u);
  EXPECT_NE(run.output.find(std::to_string(frames) + " pictures"), std::string::npos) << run.output;
  // The default image: the first frame, twice its size, 8 pixels in.
  const rec::Recording r = demo();
  const rec::Event *first = nullptr;
  for (const rec::Event &e : r.events)
    if (first == nullptr && e.kind == rec::Kind::frame) first = &e;
  ASSERT_NE(first, nullptr);
  const pic::Image want = pic::frame_to_image(r.blobs[first->blob].data(), r.blobs[first->blob].size());
  pic::Image got;
  std::string error;
  ASSERT_TRUE(pic::read_png(path, &got, &error)) << error;
  int differ = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 160; ++x)
      differ += got.pixels[static_cast<size_t>(8 + 2 * y + 1) * got.width + 8 + 2 * x + 1] != want.pixels[y * 160 + x];
  EXPECT_EQ(differ, 0);
}

TEST(DemoReplay, ABadFileOrAServerThatDoesNotRunHasAStatusOfItsOwn) {
  std::ifstream in(DEMO_RECORDING, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string dir = output_dir("replay-bad");
  const std::string cut = dir + "/cut.uirec", newer = dir + "/newer.uirec";
  std::ofstream(cut, std::ios::binary) << bytes.str().substr(0, bytes.str().size() / 2);
  std::string v2 = bytes.str();
  v2[8] = 2;
  std::ofstream(newer, std::ios::binary) << v2;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{cut}, 2, "cut.uirec: offset "},
      {{newer}, 2, "offset 8: format version 2 is newer than this reader's (1)"},
      {{DEMO_RECORDING, "--server", dir + "/no-such-server"}, 3, "step 1 (the server starts"},
      {{DEMO_RECORDING, "--server", "/bin/true"}, 3, "before it connected to its clock"},
  };
  for (const auto &c : cases) {
    const Ran run = replay(c.args);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

}  // namespace
