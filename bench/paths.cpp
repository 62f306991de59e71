// The measured paths, their untimed set-up, and the table the drivers run.
#include "bench/bench_paths.h"

#include <cstdlib>
#include <cstring>

#include "bench/bench_server.h"
#include "bench/floors.h"
#include "core/uiconn.h"
#include "display/ac_window.h"
#include "display/markup.h"
#include "display/window.h"
#include "keypad/dispatch.h"

namespace {

using bench::server;

}  // namespace

// A full text screen: the band and 7 lines of 26 characters, the small
// font across the whole width.
const char *const bench::kTextScreen =
    "notify\n<SOK      Back\ndisp\n"
    "<Labcdefghijklmnopqrstuvwxyz\n<LABCDEFGHIJKLMNOPQRSTUVWXYZ\n<L0123456789abcdefghijklmnop\n"
    "<Lqrstuvwxyz0123456789ABCDEF\n<LGHIJKLMNOPQRSTUVWXYZ012345\n<L56789abcdefghijklmnopqrstu\n"
    "<Lvwxyz0123456789ABCDEFGHIJK\n";

const char *const bench::kMenuText =
    "<ZMenu\n<R1 Call\n2 Book\n3 Settings\n4 Messages\n5 Call log\n6 Tools";

// The protocol documentation's text example, whose frame is a golden one.
const char *const bench::kTCommandText = "notify\n<S      Back\ndisp\n<LWelcome\n<SPress a key to continue\n";

void bench::show_screen(int mode, const char *text, const char *input) {
  uiconn_rec *conn = server().conn;
  conn->mode = mode;
  free(conn->text);
  free(conn->input);
  free(conn->keybuf);
  conn->text = strdup(text);
  conn->input = nullptr;
  if (input != nullptr) {
    conn->input_size = 256;
    conn->input = static_cast<char *>(calloc(conn->input_size, 1));
    strcpy(conn->input, input);
  }
  conn->keybuf = static_cast<char *>(calloc(KEYBUF_SIZE, 1));
  conn->input_method = INPUT_METHOD_DTMF;
}

// The foreground on the worked example, "2001" typed.
void bench::worked_example() {
  uiconn_rec *conn = server().conn;
  if (conn->mode == MODE_INPUT && conn->text != nullptr && strcmp(conn->text, bench::kWorkedText) == 0) {
    strcpy(conn->input, "2001");
    return;
  }
  show_screen(MODE_INPUT, bench::kWorkedText, "2001");
}

void bench::refresh_prepare() {
  set_show_vol_state(-1);
  worked_example();
}

__attribute__((noinline)) void bench::refresh_worked_example() { oled_refresh(server().ctx); }

// The screen before the key is drawn by a full refresh, so that the frame
// buffer holds "200" and the key must draw "2001" itself.
void bench::key_press_prepare() {
  bench::Server &s = server();
  set_show_vol_state(-1);
  free_dataqueue(s.conn);
  show_screen(MODE_INPUT, bench::kWorkedText, "200");
  s.conn->key_len = 0;
  oled_refresh(s.ctx);
  press_key(0x53);  // '1'
}

__attribute__((noinline)) void bench::key_press() { uisvr_keypad_callback(server().ctx, SOCK_EV_READ); }

void bench::text_screen_prepare() {
  set_show_vol_state(-1);
  show_screen(MODE_TEXT, kTextScreen, nullptr);
}

__attribute__((noinline)) void bench::text_screen() { oled_refresh(server().ctx); }

void bench::menu_prepare() {
  set_show_vol_state(-1);
  worked_example();
  oled_refresh(server().ctx);
}

__attribute__((noinline)) void bench::menu() { show_menu(kMenuText, nullptr); }

// Any volume level shows the box; 3 of its five bars lit. The level is the
// display's state: every other path's prepare sets it to none.
void bench::volume_box_prepare() {
  worked_example();
  set_show_vol_state(3);
}

__attribute__((noinline)) void bench::volume_box() { oled_refresh(server().ctx); }

void bench::volume_box_done() { set_show_vol_state(-1); }

void bench::t_command_prepare() {
  set_show_vol_state(-1);
  drain_client();
  send_frame('T', kTCommandText);
}

__attribute__((noinline)) void bench::t_command() { uiconn_callback(server().conn, SOCK_EV_READ); }

// The function names are the ones callgrind counts (run.d/bench.sh).
const bench::Path bench::kPaths[] = {
    {"refresh-worked-example", "refresh_worked_example", "floor_refresh_worked_example", FLOOR_REFRESH,
     refresh_prepare, refresh_worked_example, nullptr, floor_refresh_worked_example, "input", true},
    {"key-press-input-screen", "key_press", "floor_key_press", FLOOR_KEY_PRESS, key_press_prepare, key_press,
     floor_key_press_prepare, floor_key_press, "input", false},
    {"text-screen-7x26-band", "text_screen", "floor_text_screen", FLOOR_TEXT_SCREEN, text_screen_prepare,
     text_screen, nullptr, floor_text_screen, nullptr, true},
    {"menu-7-lines", "menu", "floor_menu", FLOOR_MENU, menu_prepare, menu, floor_menu_prepare, floor_menu, nullptr,
     false},
    {"volume-box-over-screen", "volume_box", "floor_volume_box", FLOOR_VOLUME_BOX, volume_box_prepare,
     volume_box, nullptr, floor_volume_box, nullptr, true},
    {"t-command", "t_command", "floor_t_command", FLOOR_T_COMMAND, t_command_prepare, t_command,
     floor_t_command_prepare, floor_t_command, "doc_text", true},
};

const int bench::kPathCount = sizeof(kPaths) / sizeof(kPaths[0]);
