// The pieces behind the automation routes, without a server: key names and
// codes, the panel's PNG both ways, and the manual clock's socket with a
// stand-in for the server at its other end.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/simulator/keys.h"
#include "sim/simulator/manual_clock.h"
#include "sim/simulator/panel_png.h"

namespace {

using namespace std::chrono_literals;

TEST(AutomationPiecesTest, KeysAreNamedCaseInsensitiveOrGivenByTheirPressCode) {
  const struct {
    const char *name, *code;
    int result;  // the press code, or -1
  } cases[] = {
      {"2", "", 0x52},      {"0", "", 0x22},        {"STAR", "", 0x23},     {"Hash", "", 0x21},
      {"ok", "", 0x11},     {"Select", "", 0x11},   {"y", "", 0x02},        {"reset", "", 0x03},
      {"fcn", "", 0x73},    {"softLeft", "", 0x61}, {"clear", "", 0x12},    {"okay", "", -1},
      {"22", "", -1},       {"2 ", "", -1},         {"", "0x52", 0x52},     {"", "0X1f", 0x1f},
      {"", "82", 82},       {"", "0", 0},           {"", "127", 127},       {"", "128", -1},
      {"", "0x80", -1},     {"", "0x", -1},         {"", "-1", -1},         {"", "12x", -1},
      {"", "0x0052", -1},   {"", "", -1},           {"2", "82", -1},
  };
  for (const auto &c : cases) {
    uint8_t code = 0xee;
    const int rc = simulator::parse_key(c.name, c.code, &code);
    if (c.result < 0) {
      EXPECT_EQ(rc, -1) << "'" << c.name << "' '" << c.code << "'";
    } else {
      EXPECT_EQ(rc, 0) << "'" << c.name << "' '" << c.code << "'";
      EXPECT_EQ(code, c.result) << "'" << c.name << "' '" << c.code << "'";
    }
  }
  // Each name once, each a press code; all 23 press codes of the keypad's
  // map are named.
  std::set<std::string> names;
  std::set<uint8_t> codes;
  for (const sim::KeyName &k : sim::key_names()) {
    EXPECT_TRUE(names.insert(k.name).second) << k.name << " twice";
    EXPECT_EQ(k.code & 0x80, 0) << k.name;
    codes.insert(k.code);
  }
  EXPECT_EQ(codes.size(), 23u);
}

// A PNG of the panel's size from 8-bit pixels of the given format.
std::string make_png(int format, int width, int height, const std::vector<uint8_t> &pixels) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(width);
  img.height = static_cast<png_uint_32>(height);
  img.format = static_cast<png_uint_32>(format);
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

TEST(AutomationPiecesTest, APngMatchesAFrameByItsSixBitComponents) {
  // A frame of every 6-bit value, with stray high bits that the panel ignores.
  std::vector<uint8_t> frame(61440);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>((i * 7) % 64 | (i % 3 == 0 ? 0xc0 : 0));
  const std::string png = simulator::frame_png(frame);
  std::vector<uint8_t> back;
  std::string error;
  ASSERT_TRUE(simulator::png_to_frame(png, &back, &error)) << error;
  EXPECT_TRUE(simulator::same_picture(back, frame));
  std::vector<uint8_t> other = frame;
  other[61439] ^= 1;  // the last component of the last pixel
  EXPECT_FALSE(simulator::same_picture(back, other));

  // Other colour types: grey, and RGBA whose transparent pixels are black.
  const int n = 160 * 128;
  std::vector<uint8_t> grey(n, 0xff), rgba(4 * n, 0xff);
  for (int i = 0; i < n; i += 2) rgba[4 * i + 3] = 0;  // every other pixel transparent
  ASSERT_TRUE(simulator::png_to_frame(make_png(PNG_FORMAT_GRAY, 160, 128, grey), &back, &error)) << error;
  EXPECT_TRUE(simulator::same_picture(back, std::vector<uint8_t>(61440, 63)));
  ASSERT_TRUE(simulator::png_to_frame(make_png(PNG_FORMAT_RGBA, 160, 128, rgba), &back, &error)) << error;
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[3], 63);

  // Not the panel's size, or not a PNG: refused with a reason.
  EXPECT_FALSE(simulator::png_to_frame(make_png(PNG_FORMAT_GRAY, 161, 128, std::vector<uint8_t>(161 * 128)), &back,
                                       &error));
  EXPECT_NE(error.find("161x128"), std::string::npos) << error;
  EXPECT_FALSE(simulator::png_to_frame(png.substr(0, 40), &back, &error));
  EXPECT_FALSE(simulator::png_to_frame("", &back, &error));
  EXPECT_TRUE(simulator::frame_png(std::vector<uint8_t>(100)).empty());
}

// A stand-in for a server on the clock socket: answers each request with
// `base` plus the milliseconds asked for, `answers` times, then closes.
std::thread fake_server(const std::string &path, int64_t base, int answers) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0) << strerror(errno);
  return std::thread([fd, base, answers] {
    for (int i = 0; i < answers; ++i) {
      int64_t ms = 0;
      if (recv(fd, &ms, 8, MSG_WAITALL) != 8) break;
      const int64_t now = base + ms;
      if (send(fd, &now, 8, MSG_NOSIGNAL) != 8) break;
    }
    close(fd);
  });
}

TEST(AutomationPiecesTest, TheManualClockTalksToTheLatestServerAndSaysWhenThereIsNone) {
  std::string path;
  {
    simulator::ManualClock clock;
    std::string error;
    ASSERT_TRUE(clock.listen(&error)) << error;
    path = clock.path();
    EXPECT_EQ(clock.advance(5, 50ms, &error), -1);
    EXPECT_NE(error.find("no server"), std::string::npos) << error;

    std::thread first = fake_server(clock.path(), 1000, 1);
    EXPECT_EQ(clock.advance(5, 5000ms, &error), 1005) << error;
    first.join();  // the first server has gone
    // A server started after a reboot connects anew and is the one asked.
    std::thread second = fake_server(clock.path(), 0, 2);
    EXPECT_EQ(clock.advance(7, 5000ms, &error), 7) << error;
    EXPECT_EQ(clock.advance(0, 5000ms, &error), 0) << error;
    second.join();
    EXPECT_EQ(clock.advance(1, 50ms, &error), -1) << "a server that went away answers nothing";
  }
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the socket was left behind";
}

}  // namespace
