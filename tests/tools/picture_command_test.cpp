// The uisvr-picture command as a script runs it: exit status, messages, and
// the files it writes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/plain_png.h"
#include "tests/tools/scratch_dir.h"
#include "tools/picture.h"

extern char **environ;

namespace {

using pictest::read_bytes;
using pictest::scratch_dir;
using pictest::write_bytes;

struct outcome {
  int status;        // exit status, or -1 if the command did not exit
  std::string out;   // its standard output
  std::string err;   // its standard error
};

// The sanitizers reserve terabytes of address space, so a limit on it
// cannot be set for a sanitized build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_can_be_limited = false;
#else
constexpr bool address_space_can_be_limited = true;
#endif

// Runs uisvr-picture with `args` in `dir`, its output in files there; with
// `address_space` bytes of address space at most when it is not 0.
outcome run_command(const std::string &dir, const std::vector<std::string> &args,
                    rlim_t address_space = 0) {
  std::vector<std::string> argv_s = {UISVR_PICTURE_COMMAND};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string out_path = dir + "/stdout", err_path = dir + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  outcome o{-1, "", ""};
  bool started = false;
  if (address_space == 0) {
    started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  } else {
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid = fork();
    if (pid == 0) {
      const rlimit limit{address_space, address_space};
      if (setrlimit(RLIMIT_AS, &limit) != 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(126);
      execve(argv[0], argv.data(), environ);
      _exit(127);
    }
    close(out_fd);
    close(err_fd);
    started = pid > 0;
  }
  if (started) {
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  const auto text = [](const std::string &path) {
    const std::vector<uint8_t> b = read_bytes(path);
    return std::string(b.begin(), b.end());
  };
  o.out = text(out_path);
  o.err = text(err_path);
  return o;
}

struct failure_case {
  const char *what;
  std::vector<std::string> args;  // "@" stands for the scratch folder
  int status;
  const char *message;  // a part of what standard error must say
};

void PrintTo(const failure_case &c, std::ostream *os) { *os << c.what; }

const failure_case failures[] = {
    {"png2bmp, missing input", {"png2bmp", "@/missing.png", "@/out.bmp"}, 1, "missing.png"},
    {"bmp2png, missing input", {"bmp2png", "@/missing.bmp", "@/out.png"}, 1, "missing.bmp"},
    {"frame2png, missing input", {"frame2png", "@/missing.frame", "@/out.png"}, 1, "missing.frame"},
    {"frame2png, output folder missing", {"frame2png", "@/frame", "@/no/such/out.png"}, 1, "out.png"},
    {"no command", {}, 2, "usage"},
    {"unknown command", {"rotate", "@/a", "@/b"}, 2, "rotate"},
    {"png2bmp, bad size", {"png2bmp", "@/a.png", "@/b.bmp", "160by128"}, 2, "160by128"},
    {"frame2png, bad scale", {"frame2png", "@/frame", "@/out.png", "--scale", "0"}, 2, "--scale"},
    {"frame2png, a scale too large for a picture", {"frame2png", "@/frame", "@/out.png", "--scale", "52"},
     2, "--scale needs a number from 1 to"},
    {"png2bmp, a size of more pixels than a picture has", {"png2bmp", "@/a.png", "@/out.bmp", "8192x8192"},
     2, "at most 8192 a side and 16777216 pixels"},
};

class PictureCommandFails : public testing::TestWithParam<failure_case> {};

// A clear message and a non-zero status, and no output file left behind.
TEST_P(PictureCommandFails, WithStatusAndMessage) {
  const std::string dir = scratch_dir();
  write_bytes(dir + "/frame", std::vector<uint8_t>(pic::panel_frame_bytes, 0));
  std::vector<std::string> args = GetParam().args;
  for (std::string &a : args)
    if (a[0] == '@') a = dir + a.substr(1);

  const outcome o = run_command(dir, args);
  EXPECT_EQ(o.status, GetParam().status) << o.err;
  EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureCommandFails, testing::ValuesIn(failures));

// A frame to a magnified PNG, that PNG to a panel BMP at the frame's size,
// and the BMP back to PNG: each pixel arrives where it belongs.
TEST(PictureCommand, ConvertsAFrameThroughEveryFormat) {
  const std::string dir = scratch_dir();
  std::vector<uint8_t> frame(pic::panel_frame_bytes, 0);
  frame[3 * (7 + 160 * 5) + 1] = 63;  // (7, 5) green
  frame[3 * (159 + 160 * 127)] = 32;  // the last pixel, half red
  write_bytes(dir + "/f.frame", frame);

  EXPECT_EQ(run_command(dir, {"frame2png", dir + "/f.frame", dir + "/f.png", "--scale", "3"}).status, 0);
  pic::Image big;
  std::string error;
  ASSERT_TRUE(pic::read_png(dir + "/f.png", &big, &error)) << error;
  ASSERT_EQ(big.width, 480);
  ASSERT_EQ(big.height, 384);
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(big.pixels[(15 + dy) * 480 + 21 + dx], 0x00ff00u);
  EXPECT_EQ(big.pixels[14 * 480 + 21], 0u);

  EXPECT_EQ(run_command(dir, {"png2bmp", dir + "/f.png", dir + "/f.bmp", "160x128"}).status, 0);
  EXPECT_EQ(run_command(dir, {"bmp2png", dir + "/f.bmp", dir + "/g.png"}).status, 0);
  pic::Image small;
  ASSERT_TRUE(pic::read_png(dir + "/g.png", &small, &error)) << error;
  EXPECT_EQ(small.pixels, pic::frame_to_image(frame.data(), frame.size()).pixels);
}

// The largest --scale that the refusal names is one the tool makes, and the
// next one up is refused.
TEST(PictureCommand, TheLargestScaleItNamesIsOneItMakes) {
  const std::string dir = scratch_dir();
  write_bytes(dir + "/f.frame", std::vector<uint8_t>(pic::panel_frame_bytes, 0));
  const outcome refused = run_command(dir, {"frame2png", dir + "/f.frame", dir + "/f.png", "--scale", "999"});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(refused.err, m, std::regex("from 1 to (\\d+)"))) << refused.err;
  const int largest = std::stoi(m[1].str());

  const outcome made =
      run_command(dir, {"frame2png", dir + "/f.frame", dir + "/f.png", "--scale", std::to_string(largest)});
  ASSERT_EQ(made.status, 0) << made.err;
  pic::Image img;
  std::string error;
  ASSERT_TRUE(pic::read_png(dir + "/f.png", &img, &error)) << error;
  EXPECT_EQ(img.width, pic::panel_width * largest);
  EXPECT_EQ(img.height, pic::panel_height * largest);
  const outcome next = run_command(
      dir, {"frame2png", dir + "/f.frame", dir + "/g.png", "--scale", std::to_string(largest + 1)});
  EXPECT_EQ(next.status, 2) << next.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/g.png"));
}

// A small PNG that declares 8192 x 8192 pixels, converted with 300 MB of
// address space: a clear failure, not an abort on memory.
TEST(PictureCommand, AHugePictureInASmallFileIsRefusedWithinAMemoryLimit) {
  const std::string dir = scratch_dir();
  pictest::write_plain_png(dir + "/big.png", 8192, 8192);
  const outcome o = run_command(dir, {"png2bmp", dir + "/big.png", dir + "/out.bmp"},
                                address_space_can_be_limited ? rlim_t{300} << 20 : 0);
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("too large: 8192x8192"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.bmp"));
}

TEST(PictureCommand, HelpGoesToStandardOutput) {
  const outcome o = run_command(scratch_dir(), {"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("frame2png"), std::string::npos);
  EXPECT_EQ(o.err, "");
}

}  // namespace
