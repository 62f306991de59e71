// Recordings in the kit: a session one test records replays equal in
// another, an edited one fails at the step of the edit with its pictures, a
// failed comparison keeps the session that led to it.
#include <gtest/gtest.h>
#include <uisvr/testkit.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "recording/recording.h"
#include "testkit/tests/run_case.h"
#include "tools/picture.h"

namespace {

namespace fs = std::filesystem;
using uisvr::testkit::replays_equal;
using uisvr::testkit::Terminal;

constexpr int kSelect = 0x11, kRight = 0x71;  // scan codes (sim/key_names.cpp)
constexpr std::chrono::milliseconds kCaseBound{50000};

std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/uisvr-rec-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    scratch = tmpl;
  }
  void TearDown() override { fs::remove_all(scratch); }

  // Runs a case of recording_case.cpp, recording into `recording`, its
  // failures' files into `out_dir`, its output into `log`; its wait status.
  int run_case(const std::string &name, const std::string &recording, const std::string &out_dir,
               const std::string &record_every_test = "0") {
    log = scratch + "/" + name + ".log";
    return kit_tests::run_case({UISVR_RECORDING_CASE, "--gtest_filter=RecordingCase." + name},
                               {"RECORDING=" + recording, "UISVR_TEST_OUTPUT=" + out_dir,
                                "UISVR_TESTKIT_RECORD=" + record_every_test},
                               log, kCaseBound);
  }

  // The recording of the menu session, made by a test of its own.
  std::string menu_session() {
    const std::string path = scratch + "/menu.uirec";
    const int status = run_case("MenuSession", path, scratch + "/case-out");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text(log);
    return path;
  }

  std::string scratch, log;
};

// The inputs of a recording, in order: kind and key byte or clock step.
std::vector<std::pair<rec::Kind, int64_t>> inputs(const rec::Recording &r) {
  std::vector<std::pair<rec::Kind, int64_t>> out;
  for (const rec::Event &e : r.events)
    if (static_cast<int>(e.kind) < 16)
      out.emplace_back(e.kind, e.kind == rec::Kind::key ? e.code : e.kind == rec::Kind::clock ? e.ms : 0);
  return out;
}

TEST_F(RecordingTest, ARecordingMadeByOneTestReplaysInAnother) {
  const std::string path = menu_session();
  rec::Recording r;
  std::string error;
  ASSERT_TRUE(rec::read_file(path, &r, &error)) << error;
  EXPECT_EQ(r.meta_value("test"), "RecordingCase.MenuSession");
  // The test's own keys and clock step, in its order, after the start; the
  // demo's connection and bytes in between.
  std::vector<std::pair<rec::Kind, int64_t>> keys;
  bool connected = false, sent = false;
  for (const auto &[kind, value] : inputs(r)) {
    if (kind == rec::Kind::key || kind == rec::Kind::clock) keys.emplace_back(kind, value);
    connected |= kind == rec::Kind::connect;
    sent |= kind == rec::Kind::send;
  }
  ASSERT_FALSE(inputs(r).empty());
  EXPECT_EQ(inputs(r).front().first, rec::Kind::boot);
  const std::vector<std::pair<rec::Kind, int64_t>> want = {{rec::Kind::key, kSelect}, {rec::Kind::key, kSelect | 0x80},
                                                           {rec::Kind::key, kRight},  {rec::Kind::key, kRight | 0x80},
                                                           {rec::Kind::clock, 30000}};
  EXPECT_EQ(keys, want);
  EXPECT_TRUE(connected && sent);

  EXPECT_TRUE(replays_equal(path));
}

// One pixel of the frame that answered the press of "right" is changed;
// that frame alone, though an equal screen may be shown elsewhere.
TEST_F(RecordingTest, AnEditedRecordingFailsAtTheStepOfTheEdit) {
  rec::Recording r;
  std::string error;
  ASSERT_TRUE(rec::read_file(menu_session(), &r, &error)) << error;
  size_t step = 0, edited = 0;
  bool in_right = false;
  for (rec::Event &e : r.events) {
    if (static_cast<int>(e.kind) < 16) {
      ++step;
      in_right = e.kind == rec::Kind::key && e.code == kRight;
    } else if (in_right && e.kind == rec::Kind::frame) {
      std::vector<uint8_t> frame = r.blobs[e.blob];
      const size_t at = (20 * 160 + 10) * 3;  // x 10, y 20
      frame[at] = static_cast<uint8_t>(63 - frame[at]);
      e.blob = static_cast<uint32_t>(r.blobs.size());
      r.blobs.push_back(frame);
      edited = step;
      break;
    }
  }
  ASSERT_GT(edited, 0u) << "no frame answered the press of right";
  const std::string path = scratch + "/edited.uirec";
  ASSERT_TRUE(rec::write_file(path, r, &error)) << error;

  uisvr::testkit::ReplayOptions options;
  options.output_dir = scratch + "/out";
  ::testing::AssertionResult result = replays_equal(path, options);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("step " + std::to_string(edited) + " (key press"), std::string::npos) << message;
  EXPECT_NE(message.find("1 pixel differs, the first at x 10, y 20"), std::string::npos) << message;
  // The difference in red, magnified 3 times: the 9 pixels of one.
  const std::string diff = scratch + "/out/edited/step-" + std::to_string(edited) + ".diff.png";
  EXPECT_NE(message.find(diff), std::string::npos) << message;
  pic::Image img;
  ASSERT_TRUE(pic::read_png(diff, &img, &error)) << error;
  int red = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.pixels[static_cast<size_t>(y * img.width + x)] == 0xff0000) {
        ++red;
        EXPECT_TRUE(x / 3 == 10 && y / 3 == 20) << x << ", " << y;
      }
  EXPECT_EQ(red, 9);
  EXPECT_TRUE(fs::exists(scratch + "/out/edited/step-" + std::to_string(edited) + ".recorded.png"));
  EXPECT_TRUE(fs::exists(scratch + "/out/edited/step-" + std::to_string(edited) + ".replayed.png"));
}

// The failed test's recording lies beside its pictures, ends with the
// frame it compared, and replays equal: the failure as a test.
TEST_F(RecordingTest, AFailedComparisonKeepsTheSessionBesideItsPictures) {
  const std::string out = scratch + "/out";
  const int status = run_case("WrongScreen", scratch + "/wrong.uirec", out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << read_text(log);
  EXPECT_NE(read_text(log).find("the session so far in " + out + "/idle.uirec"), std::string::npos) << read_text(log);
  rec::Recording r;
  std::string error;
  ASSERT_TRUE(rec::read_file(out + "/idle.uirec", &r, &error)) << error;
  const rec::Event *last = nullptr;
  for (const rec::Event &e : r.events)
    if (e.kind == rec::Kind::frame) last = &e;
  ASSERT_NE(last, nullptr);
  pic::Image actual;
  ASSERT_TRUE(pic::read_png(out + "/idle.actual.png", &actual, &error)) << error;
  const std::vector<uint8_t> &frame = r.blobs[last->blob];
  EXPECT_EQ(pic::frame_to_image(frame.data(), frame.size()).pixels, actual.pixels);
  EXPECT_TRUE(fs::exists(out + "/idle.diff.png"));
  EXPECT_TRUE(replays_equal(out + "/idle.uirec"));
  // The test's end wrote the whole session too.
  EXPECT_TRUE(replays_equal(scratch + "/wrong.uirec"));
}

// UISVR_TESTKIT_RECORD=1: a test that records nothing itself leaves its
// session when it fails, and nothing when it passes or without the setting;
// a test's own recording (own.uirec) takes its place.
TEST_F(RecordingTest, EveryTestRecordedForItsFailureWhenAsked) {
  struct Case {
    const char *test, *record;
    int status;
    std::vector<std::string> files;  // the .uirec files the run leaves, sorted
  };
  const Case cases[] = {
      {"WrongMenu", "1", 1, {"RecordingCase.WrongMenu.uirec", "main_menu.uirec"}},
      {"Idle", "1", 0, {}},
      {"WrongMenu", "0", 1, {}},
      {"MenuSession", "1", 0, {"own.uirec"}},
  };
  for (const Case &c : cases) {
    const std::string out = scratch + "/out-" + c.test + "-" + c.record;
    const int status = run_case(c.test, out + "/own.uirec", out, c.record);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.test << " " << read_text(log);
    std::vector<std::string> files;
    if (fs::exists(out))
      for (const auto &entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".uirec") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files) << c.test << ", UISVR_TESTKIT_RECORD=" << c.record;
    for (const std::string &f : files) EXPECT_TRUE(replays_equal(out + "/" + f)) << f;
    const bool told = read_text(log).find("--- the test's session: ") != std::string::npos;
    EXPECT_EQ(told, c.status != 0 && !files.empty()) << read_text(log);
  }
}

TEST_F(RecordingTest, MisuseIsRefused) {
  const std::string path = scratch + "/s.uirec";
  {
    Terminal term;
    EXPECT_THROW(term.stop_recording(), std::logic_error);
    EXPECT_FALSE(term.recording());
    term.start_recording(path);
    EXPECT_TRUE(term.recording());
    EXPECT_THROW(term.start_recording(path), std::logic_error);
    ::testing::AssertionResult r = replays_equal(path);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("while a Terminal exists"), std::string::npos) << r.message();
    term.stop_recording();
    EXPECT_FALSE(term.recording());
  }
  // A file cut short is refused with its offset.
  const std::string bytes = read_text(path);
  ASSERT_GT(bytes.size(), 40u);
  std::ofstream(scratch + "/cut.uirec", std::ios::binary) << bytes.substr(0, bytes.size() - 3);
  ::testing::AssertionResult r = replays_equal(scratch + "/cut.uirec");
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("offset "), std::string::npos) << r.message();
  EXPECT_TRUE(replays_equal(path));
}

}  // namespace
