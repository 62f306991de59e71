// Keys on an input screen: the frame after a key must be the frame a full
// redraw of the same state gives, whatever the server redrew for the key.
//
// One server runs in this process for its whole life, on the manual clock,
// with one client for the screens. Each input is a screen and keys:
//   byte 0    bits 0-1 the command ('i', 'p', 'I', 'P'), bit 2 multi-tap
//             entry, bits 3-5 the screen text, bit 6 the volume box shown,
//             bit 7 the mute icon shown
//   then      a byte per key: bits 0-4 choose it from kKeys, bits 5-6 the
//             clock's step after it (none, 300, 1000 or 2000 ms), bit 7 a
//             check after it; the last key is always checked
// A check copies the frame, redraws the whole screen and compares.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/uisvr.h"
#include "display/ac_window.h"
#include "display/window.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/server_process.h"
#include "keypad/dispatch.h"
#include "keypad/keymap.h"
#include "keypad/keymap_state.h"

namespace {

constexpr int IDLE_TURNS = 100000;

// Texts whose input line lies in each kind of place: under the title bar,
// first, among many lines over a band, near each font's length limit.
const char *const kTexts[8] = {
    "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n",
    "disp\n<MDial\n<i1\n",
    "disp\n<MA\n<MB\n<MC\n<i2\n",
    "notify\n<Sone\n<Stwo\n<Sthree\ndisp\n<L1\n<M2\n<S3\n<M4\n<i4\n",
    "disp\n<MNumber, as long as a line may be:\n<i1\n",
    "disp\n<M12345678901\n<i1\n",
    "disp\n<M\n<i0\n",
    "notify\n<Sa\ndisp\n<MPIN\n<i1\n<MAfter\n",
};

const char kCommands[4] = {'i', 'p', 'I', 'P'};

// The keys of an input screen, also those the Fcn key gives and the clear
// key's releases.
const int kKeys[32] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '#', 'C', KEY_CLEAR_RELEASE, 'B', 't',
                       'M', 'E', 'L', 's', 'G', 'y', 'p', 'a', 'q', 'g', 'z', 'r', 'l', 'S', 'Y', 210};

const int kSteps[4] = {0, 300, 1000, 2000};

void settle() {
  for (int turn = 0; turn < IDLE_TURNS; ++turn)
    if (app_step(0) == 0) return;
  fuzz::fail("the loop never goes idle");
}

// The screens' client, in the foreground for the process's life.
int client() {
  static int fd = [] {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", fuzz::server().socket_path.c_str());
    int made = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (made < 0 || connect(made, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0)
      fuzz::fail("connect to the server");
    settle();
    if (fuzz::server().ctx->fg_conn == nullptr) fuzz::fail("the client is not in the foreground");
    return made;
  }();
  return fd;
}

void send_frame(char letter, std::string_view payload) {
  char head[8];
  snprintf(head, sizeof head, "%c%04zu", letter, payload.size());
  std::string frame = std::string(head) + std::string(payload);
  if (send(client(), frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
    fuzz::fail("send a command");
  settle();
}

void drain() {
  char buf[4096];
  while (read(client(), buf, sizeof buf) > 0) {
  }
}

void check(int key) {
  std::vector<uint8_t> after(shadow_frame(), shadow_frame() + FB_BYTES);
  oled_refresh(fuzz::server().ctx);
  if (memcmp(after.data(), shadow_frame(), FB_BYTES) != 0) {
    fprintf(stderr, "after key %d the frame differs from a full redraw\n", key);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  if (fuzz::runs_inputs(*argc, *argv)) client();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Server &s = fuzz::server();
  client();
  fuzz::Input in(data, size);
  uint8_t screen = in.byte();
  keymap_reset_modifiers(s.ctx);
  set_show_vol_state(-1);
  send_frame('B', std::string("\x02\x00", 2));  // the mute icon off
  send_frame(kCommands[screen & 3], kTexts[(screen >> 3) & 7]);
  send_frame('S', (screen & 4) != 0 ? "ALPHABET" : "DTMF");
  if ((screen & 0x40) != 0) send_frame('B', std::string("\x03\x02", 2));
  if ((screen & 0x80) != 0) send_frame('B', std::string("\x02\x01", 2));
  // The icons' commands draw without a redraw; the keys start from one.
  oled_refresh(s.ctx);
  int key = 0;
  while (!in.empty()) {
    uint8_t op = in.byte();
    key = kKeys[op & 31];
    uisvr_dispatch_key(s.ctx, key);
    int step = kSteps[(op >> 5) & 3];
    if (step > 0) app_advance(step);
    settle();
    drain();
    if ((op & 0x80) != 0 || in.empty()) check(key);
  }
  app_advance(3000);  // a pending letter and the Fcn key's time run out
  settle();
  drain();
  return 0;
}
