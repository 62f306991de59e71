// The screen paths, each against the floor of any screen change: converting
// a screen's worth of pixels (20480) into the panel format and writing the
// 61440-byte frame to the same virtual panel.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/bench_paths.h"
#include "bench/bench_server.h"
#include "display/ac_window.h"
#include "display/markup.h"
#include "display/window.h"
#include "keypad/dispatch.h"
#include "platform/device.h"
#include "core/uiconn.h"

namespace {

using bench::server;

}  // namespace

// The foreground on the worked example, "2001" typed.
void bench::worked_example() {
  uiconn_rec *conn = server().conn;
  if (conn->mode == MODE_INPUT && conn->text != nullptr && strcmp(conn->text, bench::kWorkedText) == 0) {
    strcpy(conn->input, "2001");
    return;
  }
  conn->mode = MODE_INPUT;
  free(conn->text);
  free(conn->input);
  free(conn->keybuf);
  conn->text = strdup(bench::kWorkedText);
  conn->input_size = 256;
  conn->input = static_cast<char *>(calloc(conn->input_size, 1));
  strcpy(conn->input, "2001");
  conn->keybuf = static_cast<char *>(calloc(KEYBUF_SIZE, 1));
  conn->input_method = INPUT_METHOD_DTMF;
}

// The floor: a screen of pixels converted into the frame, the frame written.
__attribute__((noinline)) void bench::floor_frame() {
  static colour pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
  static bool made = false;
  if (!made) {
    for (int k = 0; k < SCREEN_WIDTH * SCREEN_HEIGHT; ++k) pixels[k] = static_cast<colour>(k * 2654435761u & 0xffffff);
    made = true;
  }
  uint8_t *p = fb_row(SCREEN_HEIGHT - 1);  // the top row; the rows follow it
  for (colour c : pixels) {
    p[0] = colour_red6(c);
    p[1] = colour_green6(c);
    p[2] = colour_blue6(c);
    p += 3;
  }
  benchmark::DoNotOptimize(p);
  dev_write(get_oled_fd(), shadow_frame(), FB_BYTES);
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

namespace {

void BM_Floor_Screen(benchmark::State &state) {
  server();
  for (auto _ : state) bench::floor_frame();
}
BENCHMARK(BM_Floor_Screen);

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

}  // namespace
