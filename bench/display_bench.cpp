// The screen paths: a full refresh of the worked example of an input prompt
// and a menu, against the floor of any screen change: converting a screen's
// worth of pixels into the panel format and writing the frame to the same
// virtual panel.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "display/ac_window.h"
#include "display/markup.h"
#include "display/window.h"
#include "platform/device.h"
#include "sim/device_root.h"

namespace {

// One display on a device root for the whole run.
struct Bench {
  Bench() {
    sim::DeviceRootOptions options;
    options.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}};
    root = std::make_unique<sim::DeviceRoot>(options);
    root->panel().keep_records(false);
    ac_windows_init();
    conn.mode = MODE_INPUT;
    conn.text = strdup("notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n");
    conn.input = strdup("2001");
    ctx.fg_conn = &conn;
  }
  std::unique_ptr<sim::DeviceRoot> root;
  uisvr_ctx ctx{};
  uiconn_rec conn{};
};

Bench &bench() {
  static Bench b;
  return b;
}

void BM_RefreshWorkedExample(benchmark::State &state) {
  Bench &b = bench();
  for (auto _ : state) oled_refresh(&b.ctx);
}
BENCHMARK(BM_RefreshWorkedExample);

void BM_ShowMenu(benchmark::State &state) {
  bench();
  for (auto _ : state) show_menu("<ZMenu\n<R1 Call\n2 Book\n3 Settings\n4 Messages", nullptr);
}
BENCHMARK(BM_ShowMenu);

// The floor: 20480 pixels converted into the frame and the frame written.
void BM_FloorConvertAndWrite(benchmark::State &state) {
  bench();
  static colour pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
  for (int k = 0; k < SCREEN_WIDTH * SCREEN_HEIGHT; ++k) pixels[k] = k * 2654435761u;
  for (auto _ : state) {
    uint8_t *p = shadow_fb;
    for (colour c : pixels) {
      p[0] = colour_red6(c);
      p[1] = colour_green6(c);
      p[2] = colour_blue6(c);
      p += 3;
    }
    benchmark::DoNotOptimize(shadow_fb);
    dev_write(oled_fd, shadow_fb, FB_BYTES);
  }
}
BENCHMARK(BM_FloorConvertAndWrite);

}  // namespace
