// The pieces behind the automation routes, without a server: key names and
// codes, the panel's PNG both ways, the manual clock's socket with a
// stand-in for the server at its other end, and what the log makes of the
// server's lines.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/simulator/front_door.h"
#include "sim/simulator/keys.h"
#include "sim/simulator/manual_clock.h"
#include "sim/simulator/panel_png.h"
#include "sim/simulator/server_line.h"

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

// A stand-in for a server that can be stopped, as by SIGSTOP: it reads the
// requests as they come but answers them only while it runs, in order,
// each with `base` plus the milliseconds asked for.
class StoppableServer {
 public:
  StoppableServer(const std::string &path, int64_t base) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0) << strerror(errno);
    thread_ = std::thread([this, base] {
      for (int64_t ms = 0; recv(fd_, &ms, 8, MSG_WAITALL) == 8;) {
        std::unique_lock lock(mu_);
        ++received_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return running_; });
        const int64_t now = base + ms;
        if (send(fd_, &now, 8, MSG_NOSIGNAL) != 8) break;
      }
    });
  }
  ~StoppableServer() {
    run(true);
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  void run(bool running) {
    std::lock_guard lock(mu_);
    running_ = running;
    changed_.notify_all();
  }
  bool wait_received(int n) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, 10s, [&] { return received_ >= n; });
  }

 private:
  int fd_ = -1;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable changed_;
  bool running_ = true;
  int received_ = 0;
};

// What the observer was told, waited for.
struct Answering {
  void set(bool answering) {
    std::lock_guard lock(mu);
    told.push_back(answering);
    changed.notify_all();
  }
  bool wait_for(bool answering) {
    std::unique_lock lock(mu);
    return changed.wait_for(lock, 10s, [&] { return !told.empty() && told.back() == answering; });
  }
  std::mutex mu;
  std::condition_variable changed;
  std::vector<bool> told;
};

// A server that stops answering keeps its link: meanwhile every request
// fails at once, and once it runs again and has answered what it was sent,
// the clock moves as before.
TEST(AutomationPiecesTest, AServerThatStopsAnsweringIsRefusedAtOnceAndServedAgainWhenItRuns) {
  simulator::ManualClock clock;
  Answering answering;
  clock.set_observer([&](bool a) { answering.set(a); });
  std::string error;
  ASSERT_TRUE(clock.listen(&error)) << error;
  StoppableServer server(clock.path(), 1000);
  EXPECT_EQ(clock.advance(1, 5000ms, &error), 1001) << error;

  server.run(false);
  EXPECT_EQ(clock.advance(10, 200ms, &error), -1);
  EXPECT_NE(error.find("did not answer"), std::string::npos) << error;
  ASSERT_TRUE(answering.wait_for(false));
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(clock.advance(5, 20000ms, &error), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s) << "a request waited for a server known to be stopped";
  EXPECT_NE(error.find("not answering"), std::string::npos) << error;

  server.run(true);  // it answers the request that timed out, then is asked again
  ASSERT_TRUE(answering.wait_for(true));
  EXPECT_EQ(clock.advance(5, 5000ms, &error), 1005) << error;
}

// close() ends a request that waits for a stopped server at once.
TEST(AutomationPiecesTest, ClosingTheClockEndsAWaitAtOnce) {
  simulator::ManualClock clock;
  std::string error;
  ASSERT_TRUE(clock.listen(&error)) << error;
  StoppableServer server(clock.path(), 0);
  server.run(false);
  int64_t got = 0;
  std::string wait_error;
  std::thread waiting([&] { got = clock.advance(1, 60000ms, &wait_error); });
  ASSERT_TRUE(server.wait_received(1));
  const auto closed = std::chrono::steady_clock::now();
  clock.close();
  waiting.join();
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 5s);
  EXPECT_EQ(got, -1);
  EXPECT_NE(wait_error.find("stopping"), std::string::npos) << wait_error;
}

// When the front door may pass a request on: its header whole, and the
// body it announces there unless the page server refuses it by the header.
TEST(AutomationPiecesTest, ARequestIsWholeWithItsHeaderAndTheBodyItAnnounces) {
  const simulator::BodyLimit limit = [](const std::string &path) {
    return path == "/big" ? size_t{100} : size_t{10};
  };
  using simulator::RequestBytes;
  const struct {
    const char *what;
    std::string bytes;
    RequestBytes result;
  } cases[] = {
      {"nothing yet", "", RequestBytes::more},
      {"a header cut short", "GET /state HTTP/1.1\r\nHost: x\r\n", RequestBytes::more},
      {"a header whole, no body", "GET /state HTTP/1.1\r\nHost: x\r\n\r\n", RequestBytes::whole},
      {"a body announced, none sent", "POST /k HTTP/1.1\r\nContent-Length: 5\r\n\r\n", RequestBytes::more},
      {"a body cut short", "POST /k HTTP/1.1\r\ncontent-length:  5 \r\n\r\nabcd", RequestBytes::more},
      {"a body whole", "POST /k HTTP/1.1\r\nCONTENT-LENGTH: 5\r\n\r\nabcde", RequestBytes::whole},
      {"over its path's limit: refused by the header", "POST /k?a=1 HTTP/1.1\r\nContent-Length: 11\r\n\r\n",
       RequestBytes::whole},
      {"within the larger limit of its path", "POST /big?a=1 HTTP/1.1\r\nContent-Length: 11\r\n\r\n",
       RequestBytes::more},
      {"a length that is no number", "POST /k HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", RequestBytes::whole},
      {"chunked", "POST /k HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", RequestBytes::whole},
      {"a header name that only begins the same", "POST /k HTTP/1.1\r\nContent-Lengthy: 5\r\n\r\n",
       RequestBytes::whole},
      {"a header too long", "GET /" + std::string(70, 'a'), RequestBytes::header_too_long},
      {"a whole header too long", "GET /" + std::string(60, 'a') + " HTTP/1.1\r\n\r\n",
       RequestBytes::header_too_long},
  };
  for (const auto &c : cases) EXPECT_EQ(simulator::request_bytes(c.bytes, 64, limit), c.result) << c.what;
}

// Lines as the server prints them (its debug log, its traces, its messages
// and failures), and what the page makes of each.
TEST(AutomationPiecesTest, TheServersLinesAreDebugLinesErrorsOrMessages) {
  using simulator::LineKind;
  const struct {
    const char *line;
    LineKind kind;
    const char *level;
  } cases[] = {
      {"[4] oled:oled_display_off:67:  !!!!!!!!!! lock=0  oled_step=1 !!!!!!!!!!!!!", LineKind::debug, "4"},
      {"[3] textentry:process_input_key:55: CHECK POINT", LineKind::debug, "3"},
      {"[2] uisvr:frame_read:40: frame 'x' with length 99999 dropped", LineKind::error, "2"},
      {"[1] uisvr:uiconn_accept:118: SYS ERROR: Too many open files", LineKind::error, "1"},
      {"ac_window:oled_refresh:76: sync fb", LineKind::debug, "trace"},
      {"uisvr:uiconn_process_cmd:203: sync fb", LineKind::debug, "trace"},
      {"row 3: line Call history error log", LineKind::debug, "trace"},
      {"key event 0x52", LineKind::debug, "trace"},
      {"text 2001, pos 4 ", LineKind::debug, "trace"},
      {"tv1.tv_sec 1798271599", LineKind::debug, "trace"},
      {"tv2.tv_sec 1798271601, tv1.tv_sec 1798271599", LineKind::debug, "trace"},
      {"hld_start 1, hld_progress 0", LineKind::debug, "trace"},
      {"fcn pressed", LineKind::debug, "trace"},
      {"fcn pressed timeout", LineKind::debug, "trace"},
      {"oled_refresh(): show vol icon", LineKind::debug, "trace"},
      {"process_input_key():57: stext=20", LineKind::debug, "trace"},
      {"key='2' lastchar='a' same_key=1", LineKind::debug, "trace"},
      {"vol state=3", LineKind::debug, "trace"},
      {"factory reset", LineKind::info, "message"},
      {"time is not enough", LineKind::info, "message"},
      {"!!!!!!  reset system config !!!!!!!!!!!", LineKind::info, "message"},
      {"Reset success", LineKind::info, "message"},
      {"syscfg.c:210: device /dev/glcd: reconnected", LineKind::info, "message"},
      {" RESET syscfg fail !!!! ", LineKind::error, "message"},
      {"write occured error", LineKind::error, "message"},
      {"write oled failed: Broken pipe", LineKind::error, "message"},
      {"ioctl Input/output error", LineKind::error, "message"},
      {"cannot open /tmp/svcctl: No such file or directory", LineKind::error, "message"},
      {"/tmp/svcctl is not a FIFO", LineKind::error, "message"},
      {"no memory for the frame buffer", LineKind::error, "message"},
      {"registry.c:74: registry syscfg: damaged entry table", LineKind::error, "message"},
      {"no data named syscfg in registry", LineKind::error, "message"},
      {"device.c:221: device /dev/glcd: no reply within 5000 ms to request 14 (op 2)", LineKind::error, "message"},
      {"UISVR_CLOCK_SPEED=0 is not a factor from 1 to 1000: the clock runs at 1", LineKind::error, "message"},
      {"[5] a:b:1: not a level", LineKind::info, "message"},
  };
  for (const auto &c : cases) {
    const simulator::ServerLine got = simulator::classify_server_line(c.line);
    EXPECT_EQ(simulator::line_kind_name(got.kind), std::string(simulator::line_kind_name(c.kind))) << c.line;
    EXPECT_EQ(got.level, c.level) << c.line;
  }
}

}  // namespace
