// The byte streams of client connections, with disconnects at any point.
//
// One server runs in this process for its whole life (module state is
// process-wide): uisvr_init on a device root with the virtual hardware, the
// manual clock, the loop stepped from here. Each input is a program of
// operations on up to eight clients (real Unix-socket clients of the real
// listening socket), the virtual keypad and the clock:
//
//   op byte: bits 0-2 choose the client, bits 5-7 the operation
//     0, 1, 2  send: the next byte n, then n bytes of the stream (a client
//              that is not open connects first)
//     3        close the client
//     4        shut down its sending side (it still reads)
//     5        the client reads what has arrived, then one loop turn
//     6        the next byte goes to the keypad as a scan code; after
//              KEY_BURST of them without a loop turn that reads them, the
//              loop runs until idle first
//     7        the next byte t: t < 128 runs (t % 16) + 1 loop turns; else
//              the loop runs until idle and the clock moves (t - 128) x 100 ms
//   bits 3-4 are free for the fuzzer to vary.
//
// After the program every client closes and the loop runs until the server
// holds no connection. Then the server must still be sane: a new client is
// accepted, and after 'i' and 'm' its 'G' is answered with the typed text.
// That client closes too, so each input leaves the server as it found it.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "display/ac_window.h"
#include "fuzz/fuzz_input.h"
#include "keypad/keymap.h"
#include "keypad/keymap_state.h"
#include "runtime/control.h"
#include "core/uisvr.h"
#include "server/uisvr_init.h"
#include "fuzz/server_process.h"
#include "sim/device_root.h"
#include "sim/virtual_keypad.h"

namespace {

constexpr int CLIENTS = 8;
// Loop turns a well-behaved server needs, at most, to go idle after an
// input: every frame and every packet takes a turn of its own, and an input
// holds a few thousand bytes.
constexpr int IDLE_TURNS = 100000;
constexpr int SEND_RETRIES = 64;
constexpr int SCAN_RESET_RELEASE = 0x83;  // the reset key let go
// Scan codes sent and not yet read that the keypad's socket surely holds: the
// server reads one a loop turn, and the blocking send of the virtual keypad
// would wait for ever on a full socket that only this process's loop reads
// (each byte takes a buffer of its own: a few hundred fill it).
constexpr int KEY_BURST = 64;

using fuzz::server;

int connections() {
  int n = 0;
  for (uiconn_rec *c = server().ctx->fg_conn; c != nullptr; c = c->next) ++n;
  return n;
}

int g_keys_unread = 0;  // scan codes sent since the loop last went idle

// Runs loop turns until one runs nothing: every scan code sent is read.
void settle() {
  for (int turn = 0; turn < IDLE_TURNS; ++turn)
    if (app_step(0) == 0) {
      g_keys_unread = 0;
      return;
    }
  fuzz::fail("the loop never goes idle");
}

// One scan code to the keypad, never more than KEY_BURST unread.
void press(uint8_t scan) {
  if (g_keys_unread >= KEY_BURST) settle();
  server().keypad->press(scan);
  ++g_keys_unread;
}

int connect_client() {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s", server().socket_path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) fuzz::fail("socket");
  if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) fuzz::fail("connect to the server");
  return fd;
}

// Sends all of `bytes`, letting the server read when the socket is full; a
// server that stops reading (its answers wait for a client that does not
// read) keeps the rest.
void send_bytes(int fd, std::string_view bytes) {
  for (int tries = 0; !bytes.empty() && tries < SEND_RETRIES; ++tries) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;  // the server closed it
    if (app_step(0) == 0) return;
  }
}

std::string drain(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

void send_frame(int fd, char letter, std::string_view payload) {
  char head[8];
  snprintf(head, sizeof head, "%c%04zu", letter, payload.size());
  send_bytes(fd, std::string(head) + std::string(payload));
}

// A new client is accepted and served: an input screen, a typed text, 'G',
// and the answer.
void check_sane() {
  int before = connections();
  int fd = connect_client();
  settle();
  if (connections() != before + 1) fuzz::fail("a new client is not accepted");
  send_frame(fd, 'i', "disp\n<MNumber\n<i1\n");
  send_frame(fd, 'm', "77");
  send_frame(fd, 'G', "");
  settle();
  std::string answer = drain(fd);
  if (answer != "I000277") fuzz::fail("'G' after 'i' and 'm' is not answered with the typed text");
  close(fd);
  settle();
  if (connections() != before) fuzz::fail("the closed client stays");
}

// The process-wide state of the keypad and the screen that a connection does
// not own goes back to how start-up left it, so that an input does the same
// whatever ran before it.
void restore_start_state() {
  uisvr_ctx *ctx = server().ctx;
  keymap_reset_modifiers(ctx);
  set_show_vol_state(-1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  if (fuzz::runs_inputs(*argc, *argv)) server();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Server &s = server();
  restore_start_state();
  int fds[CLIENTS];
  for (int &fd : fds) fd = -1;

  fuzz::Input in(data, size);
  while (!in.empty()) {
    uint8_t op = in.byte();
    int &fd = fds[op & 7];
    switch (op >> 5) {
      case 0:
      case 1:
      case 2: {
        std::string_view chunk = in.bytes(in.byte());
        if (fd < 0) fd = connect_client();
        send_bytes(fd, chunk);
        break;
      }
      case 3:
        if (fd >= 0) close(fd);
        fd = -1;
        break;
      case 4:
        if (fd >= 0) shutdown(fd, SHUT_WR);
        break;
      case 5:
        if (fd >= 0) drain(fd);
        app_step(0);
        break;
      case 6:
        press(in.byte());
        break;
      case 7: {
        uint8_t t = in.byte();
        if (t < 128) {
          for (int k = 0; k <= t % 16; ++k) app_step(0);
        } else {
          settle();
          app_advance(static_cast<int64_t>(t - 128) * 100);
        }
        break;
      }
    }
  }

  for (int &fd : fds)
    if (fd >= 0) close(fd);
  settle();
  if (connections() != 0) fuzz::fail("connections remain after every client closed");
  // A reset key still held is let go now: a hold long enough starts the
  // factory reset in this input, never in a later one.
  keycode_vantoli(s.ctx, SCAN_RESET_RELEASE);
  settle();
  check_sane();
  return 0;
}
