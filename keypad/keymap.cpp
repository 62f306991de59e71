// The keypad map of the terminal's three-column keypad.
#include "keypad/keymap.h"
#include "keypad/keymap_state.h"

#include <cstdio>

#include "reset/reset.h"
#include "runtime/runtime.h"
#include "platform/log_write.h"

namespace {

int fcn_pressed = 0;     // the Fcn modifier is active
timeval tv1 = {};        // the last press of the reset key (or a too-short hold's release)
timeval tv2 = {};        // the last release of the reset key
int hld_start = 0;       // toggled by each press of the reset key
int hld_inprogress = 0;  // set by a digit-pad key while hld_start is set

constexpr int SCAN_RESET = 0x03;
constexpr int SCAN_RESET_RELEASE = 0x83;
constexpr int SCAN_FCN = 0x73;
constexpr int SCAN_HOLD_REPORT = 0x01;
constexpr int SCAN_SELECT = 0x11;
constexpr int RESET_HOLD_SECONDS = 10;  // the hold must exceed this, in whole seconds

struct key_entry {
  unsigned char scan;  // press or release code
  int key;             // its key character
  int fcn_key;         // with the Fcn modifier active (0: the same)
  bool fcn_ends;       // that character also ends the modifier
  bool digit_pad;      // one of the twelve digit-pad keys
};

constexpr key_entry KEYMAP[] = {
    {0x01, 'B', 0, false, false},   {0x02, 'Y', 0, false, false},   {0x11, 'S', 0, false, false},
    {0x12, 'C', 0, false, false},   {0x13, 'V', 0, false, false},   {0x21, '#', 'R', false, true},
    {0x22, '0', 'y', false, true},  {0x23, '*', 0, false, true},    {0x31, '9', 'p', false, true},
    {0x32, '8', 'a', false, true},  {0x33, '7', 'q', false, true},  {0x41, '6', 'E', true, true},
    {0x42, '5', 'L', false, true},  {0x43, '4', 'M', true, true},   {0x51, '3', 's', true, true},
    {0x52, '2', 'g', false, true},  {0x53, '1', 'G', false, true},  {0x61, 'W', 0, false, false},
    {0x62, 'w', 0, false, false},   {0x71, 'r', 0, false, false},   {0x72, 'l', 0, false, false},
    {0x81, 'b', 0, false, false},   {0x82, 'Z', 0, false, false},   {0x91, 'A', 0, false, false},
    {0x92, KEY_CLEAR_RELEASE, 0, false, false},
};

// Whether a press of the reset key was seen since the last release: only a
// real hold may start the reset, which wipes the flash.
bool reset_press_seen = false;
// The timer clock at that press. The hold is counted in whole seconds of the
// time of day; a step of the time of day (SNTP at boot) must not make a
// short press a hold, so the monotonic clock must also have moved on by the
// hold's length, which every real hold that passes the whole-seconds rule does.
int64_t reset_press_ms = 0;

const key_entry *find_key(int scan) {
  for (const key_entry &e : KEYMAP)
    if (e.scan == scan) return &e;
  return nullptr;
}

void end_modifier(uisvr_ctx *ctx) {
  fcn_pressed = 0;
  stop_timer(ctx->fcn_timer);
}

int fcn_key(uisvr_ctx *ctx) {
  log_text(STDOUT_FILENO, "fcn pressed\n");
  if (fcn_pressed) stop_timer(ctx->fcn_timer);
  start_timer(ctx->fcn_timer, TIMER_PERIODIC);
  fcn_pressed = 1;
  return 'z';
}

int reset_press() {
  hld_start = !hld_start;
  app_gettimeofday(&tv1);
  reset_press_ms = clock_now_ms();
  log_print(STDOUT_FILENO, "tv1.tv_sec %d\n", static_cast<int>(tv1.tv_sec));
  reset_press_seen = true;
  return 'h';
}

int reset_release() {
  app_gettimeofday(&tv2);
  log_print(STDOUT_FILENO, "tv2.tv_sec %d, tv1.tv_sec %d\n", static_cast<int>(tv2.tv_sec),
            static_cast<int>(tv1.tv_sec));
  bool held = reset_press_seen && tv2.tv_sec - tv1.tv_sec > RESET_HOLD_SECONDS &&
              clock_now_ms() - reset_press_ms >= RESET_HOLD_SECONDS * 1000;
  reset_press_seen = false;
  if (held) {
    log_text(STDOUT_FILENO, "factory reset\n");
    reset_syscfg();
  } else {
    log_text(STDOUT_FILENO, "time is not enough\n");
    tv1 = tv2;
  }
  return 0;
}

}  // namespace

int get_fcn_pressed() { return fcn_pressed; }

timeval get_tv1() { return tv1; }

timeval get_tv2() { return tv2; }

int get_hld_start() { return hld_start; }

int get_hld_inprogress() { return hld_inprogress; }

void keymap_reset_modifiers(uisvr_ctx *ctx) {
  end_modifier(ctx);
  hld_start = 0;
  hld_inprogress = 0;
}

int keycode_vantoli(uisvr_ctx *ctx, int scan) {
  scan &= 0xff;
  if (scan == SCAN_FCN) return fcn_key(ctx);
  if (scan == SCAN_RESET) return reset_press();
  if (scan == SCAN_RESET_RELEASE) return reset_release();
  const key_entry *e = find_key(scan);
  if (e == nullptr) return 0;
  if (e->digit_pad && hld_start) {
    hld_start = 0;
    hld_inprogress = 1;
  }
  if (scan == SCAN_HOLD_REPORT) log_print(STDOUT_FILENO, "hld_start %d, hld_progress %d\n", hld_start, hld_inprogress);
  if (scan == SCAN_SELECT) hld_inprogress = 0;
  if (!fcn_pressed || e->fcn_key == 0) return e->key;
  if (e->fcn_ends) end_modifier(ctx);
  return e->fcn_key;
}

void fcn_pressed_timeout(void *context) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  log_text(STDOUT_FILENO, "fcn pressed timeout\n");
  fcn_pressed = 0;
  stop_timer(ctx->fcn_timer);
}
