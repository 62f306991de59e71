// The clock socket's requests: 8-byte little-endian milliseconds to advance,
// from a controller (the simulator, the test kit) over a Unix stream socket.
//
// One runtime lives in this process, its clock socket connected to a
// listening socket of this target; a periodic timer counts its runs. Each
// input is the controller's byte stream in pieces: a byte n, then n bytes,
// again and again. After each piece the loop runs until idle and the answers
// are read, so that neither side waits on the other; at the end zero bytes
// complete a request begun, so that the next input starts on a boundary.
//
// Checked: exactly one 8-byte answer per request, in order; -1 for a request
// below 0 or above one day, else the clock's milliseconds, moved on by the
// request; the timer ran once for each of its periods the clock passed.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "fuzz/hardware.h"
#include "runtime/clock.h"
#include "runtime/control.h"
#include "runtime/runtime.h"

namespace {

constexpr int64_t DAY_MS = 86400000;
constexpr int64_t TIMER_MS = 60000;  // a day of requests runs it 1440 times
constexpr int IDLE_TURNS = 1000;

struct Controller {
  int fd = -1;              // this target's end of the link
  int timer = 0;            // periodic, TIMER_MS
  int64_t timer_start = 0;  // the clock when the timer was started
  int64_t timer_runs = 0;
};

Controller &controller();

void count_run(void *) { ++controller().timer_runs; }

Controller &controller() {
  static Controller c = [] {
    setenv("UISVR_LOG_LEVEL", "1", 0);  // failed system calls only
    Controller made;
    app_init(0, nullptr, 0, "uisvr");
    std::string dir = fuzz::scratch_dir() + "/uisvr-fuzz-clock-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) fuzz::fail("mkdtemp");
    const std::string path = dir + "/clock.sock";
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 ||
        listen(listener, 1) < 0)
      fuzz::fail("the controller's socket");
    setenv("UISVR_CLOCK_SOCKET", path.c_str(), 1);
    if (clock_socket_start() != 0) fuzz::fail("clock_socket_start");
    made.fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (made.fd < 0) fuzz::fail("accept the server's clock link");
    close(listener);
    unlink(path.c_str());
    rmdir(dir.c_str());
    made.timer = create_timer(TIMER_MS, nullptr, count_run);
    if (made.timer == 0) fuzz::fail("create_timer");
    return made;
  }();
  return c;
}

void settle() {
  for (int turn = 0; turn < IDLE_TURNS; ++turn)
    if (app_step(0) == 0) return;
  fuzz::fail("the loop never goes idle");
}

int64_t read_le64(const unsigned char *p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return static_cast<int64_t>(v);
}

// The stream the controller has sent and the answers it has checked.
struct Exchange {
  std::string sent;      // every byte sent in this input
  size_t answered = 0;   // requests of `sent` answered so far
  std::string received;  // answer bytes not yet checked
  int64_t clock = 0;     // the clock's milliseconds after the requests answered
};

void send_piece(Exchange *ex, std::string_view piece) {
  Controller &c = controller();
  while (!piece.empty()) {
    ssize_t n = send(c.fd, piece.data(), piece.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EAGAIN) {
      if (app_step(0) == 0) fuzz::fail("the server reads no request");
      continue;
    }
    if (n <= 0) fuzz::fail("the server dropped the clock link");
    ex->sent.append(piece.substr(0, static_cast<size_t>(n)));
    piece.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads what has arrived and checks each whole answer against its request.
void check_answers(Exchange *ex) {
  Controller &c = controller();
  char buf[4096];
  ssize_t n;
  while ((n = read(c.fd, buf, sizeof buf)) > 0) ex->received.append(buf, static_cast<size_t>(n));
  if (n == 0) fuzz::fail("the server closed the clock link");
  while (ex->received.size() >= 8) {
    FUZZ_CHECK(8 * (ex->answered + 1) <= ex->sent.size());
    const int64_t ms = read_le64(reinterpret_cast<const unsigned char *>(ex->sent.data()) + 8 * ex->answered);
    const int64_t answer = read_le64(reinterpret_cast<const unsigned char *>(ex->received.data()));
    ex->received.erase(0, 8);
    ++ex->answered;
    if (ms < 0 || ms > DAY_MS) {
      FUZZ_CHECK(answer == -1);
      continue;
    }
    ex->clock += ms;
    FUZZ_CHECK(answer == ex->clock);
  }
  FUZZ_CHECK(c.timer_runs == (clock_now_ms() - c.timer_start) / TIMER_MS);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  if (fuzz::runs_inputs(*argc, *argv)) controller();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Controller &c = controller();
  settle();
  c.timer_start = clock_now_ms();
  c.timer_runs = 0;
  start_timer(c.timer, TIMER_PERIODIC);

  fuzz::Input in(data, size);
  Exchange ex;
  ex.clock = clock_now_ms();
  while (!in.empty()) {
    std::string_view piece = in.bytes(in.byte());
    send_piece(&ex, piece);
    settle();
    check_answers(&ex);
    FUZZ_CHECK(ex.answered == ex.sent.size() / 8);
  }
  send_piece(&ex, std::string((8 - ex.sent.size() % 8) % 8, '\0'));
  settle();
  check_answers(&ex);
  FUZZ_CHECK(ex.answered * 8 == ex.sent.size() && ex.received.empty());
  // The clock moved by the sum of the requests in range, and no further.
  FUZZ_CHECK(clock_now_ms() == ex.clock);
  stop_timer(c.timer);
  return 0;
}
