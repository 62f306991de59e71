// The screen paths, each beside its floor (bench/floors.h): the same frame
// drawn by the least work, checked byte for byte against the path's frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/bench_paths.h"
#include "bench/bench_server.h"
#include "bench/floors.h"
#include "display/ac_window.h"
#include "display/markup.h"
#include "display/window.h"
#include "keypad/dispatch.h"
#include "platform/device.h"
#include "core/uiconn.h"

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

__attribute__((noinline)) void bench::refresh_worked_example() { oled_refresh(server().ctx); }

// Untimed: the typed text emptied and a digit waiting on the keypad.
void bench::key_press_prepare() {
  bench::Server &s = server();
  free_dataqueue(s.conn);
  s.conn->key_len = 0;
  strcpy(s.conn->input, "200");
  s.root->keypad().press(0x53);  // '1'
}

__attribute__((noinline)) void bench::key_press() { uisvr_keypad_callback(server().ctx, SOCK_EV_READ); }

void bench::text_screen_prepare() { show_screen(MODE_TEXT, kTextScreen, nullptr); }

__attribute__((noinline)) void bench::text_screen() { oled_refresh(server().ctx); }

void bench::menu_prepare() {
  worked_example();
  oled_refresh(server().ctx);
}

__attribute__((noinline)) void bench::menu() { show_menu(kMenuText, nullptr); }

// Any volume level shows the box; 3 of its five bars lit.
void bench::volume_box_prepare() {
  worked_example();
  set_show_vol_state(3);
}

__attribute__((noinline)) void bench::volume_box() { oled_refresh(server().ctx); }

void bench::volume_box_done() { set_show_vol_state(-1); }

namespace {

// The floors, made once; each checks its first frame against its path's.
void run_floor(benchmark::State &state, void (*floor)(), int path) {
  static bool prepared = false;
  if (!prepared) {
    server();
    bench::floors_prepare();
    prepared = true;
  }
  floor();
  if (!bench::floor_frame_matches(path)) state.SkipWithError(bench::floor_path_name(path));
  for (auto _ : state) floor();
  state.counters["ink_pixels"] = bench::floor_ink_pixels(path);
}

void BM_Floor_Rows(benchmark::State &state) { run_floor(state, bench::floor_rows, -1); }
BENCHMARK(BM_Floor_Rows);

void BM_Floor_WorkedExample(benchmark::State &state) {
  run_floor(state, bench::floor_refresh_worked_example, bench::FLOOR_REFRESH);
}
BENCHMARK(BM_Floor_WorkedExample);

void BM_Floor_KeyPress(benchmark::State &state) { run_floor(state, bench::floor_key_press, bench::FLOOR_KEY_PRESS); }
BENCHMARK(BM_Floor_KeyPress);

void BM_Floor_TextScreen(benchmark::State &state) {
  run_floor(state, bench::floor_text_screen, bench::FLOOR_TEXT_SCREEN);
}
BENCHMARK(BM_Floor_TextScreen);

void BM_Floor_Menu(benchmark::State &state) { run_floor(state, bench::floor_menu, bench::FLOOR_MENU); }
BENCHMARK(BM_Floor_Menu);

void BM_Floor_VolumeBox(benchmark::State &state) { run_floor(state, bench::floor_volume_box, bench::FLOOR_VOLUME_BOX); }
BENCHMARK(BM_Floor_VolumeBox);

void BM_Refresh_WorkedExample(benchmark::State &state) {
  bench::worked_example();
  for (auto _ : state) bench::refresh_worked_example();
}
BENCHMARK(BM_Refresh_WorkedExample);

void BM_ShowMenu(benchmark::State &state) {
  server();
  for (auto _ : state) show_menu("<ZMenu\n<R1 Call\n2 Book\n3 Settings\n4 Messages", nullptr);
}
BENCHMARK(BM_ShowMenu);

// A digit pressed on the input screen: the keypad callback reads it, wakes
// the panel (a frame), types it and redraws (a frame), and queues its 'K'
// packet.
void BM_KeyPress_InputScreen(benchmark::State &state) {
  bench::worked_example();
  for (auto _ : state) {
    state.PauseTiming();
    bench::key_press_prepare();
    state.ResumeTiming();
    bench::key_press();
  }
}
BENCHMARK(BM_KeyPress_InputScreen);

// A full text screen: 7 lines of 26 characters and the band.
void BM_Refresh_TextScreen(benchmark::State &state) {
  bench::text_screen_prepare();
  for (auto _ : state) bench::text_screen();
  bench::worked_example();
}
BENCHMARK(BM_Refresh_TextScreen);

// A menu over the worked example, whose band stays.
void BM_Menu_7Lines(benchmark::State &state) {
  bench::menu_prepare();
  for (auto _ : state) bench::menu();
}
BENCHMARK(BM_Menu_7Lines);

// The worked example redrawn with the volume box over it.
void BM_Refresh_VolumeBox(benchmark::State &state) {
  bench::volume_box_prepare();
  for (auto _ : state) bench::volume_box();
  bench::volume_box_done();
}
BENCHMARK(BM_Refresh_VolumeBox);

}  // namespace
