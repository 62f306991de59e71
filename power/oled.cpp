#include "power/oled.h"

#include <cstdint>

#include "board/board.h"
#include "display/window.h"
#include "core/log.h"

namespace {

int oled_timer = 0;  // the 30000 ms countdown: oled_display_off
int oled_step = 0;   // OLED_STEP_LIT, OLED_STEP_DIMMED, 0 or below off
int oled_lock = 0;   // non-zero while a client holds the panel lock

constexpr const char *MODULE = "oled";
constexpr int OLED_COUNTDOWN_MS = 30000;

// The panel's power requests go to the board (board/board.h): the display
// on and off, and the dot current at its bright and dim levels. On the
// terminal each is one request on /dev/glcd; a frame buffer blanks, and
// dims through its backlight or its colours.
int display_power(int on) { return get_board()->panel_step(get_oled_fd(), on != 0 ? PANEL_ON : PANEL_OFF); }

// The dot-current sets live with the panel's other requests, in the
// terminal's board file.

}  // namespace

int get_oled_step() { return oled_step; }

int get_oled_lock() { return oled_lock; }

void oled_timer_init() {
  oled_step = OLED_STEP_LIT;
  oled_timer = create_timer(OLED_COUNTDOWN_MS, nullptr, oled_display_off);
  display_power(1);
  turn_on_oled();
}

void turn_on_oled() {
  oled_step = OLED_STEP_LIT;
  oled_onoff(1);
  oled_dot_current(1);
  start_timer(oled_timer, TIMER_ONCE);
}

int oled_onoff(int on) {
  oled_dot_current(on);
  if (on == 0) return display_power(0);
  sync_fb();
  return 0;
}

int oled_dot_current(int bright) {
  return get_board()->panel_step(get_oled_fd(), bright != 0 ? PANEL_BRIGHT : PANEL_DIM);
}

void oled_display_off(void *) {
  stop_timer(oled_timer);
  if (oled_step == OLED_STEP_LIT) {
    start_timer(oled_timer, TIMER_ONCE);
    oled_dot_current(0);
  } else if (oled_step == OLED_STEP_DIMMED) {
    oled_onoff(0);
  }
  oled_step = oled_lock != 0 ? OLED_STEP_LIT : oled_step - 1;
  SVR_LOG(MODULE, LOG_NOTICE, " !!!!!!!!!! lock=%d  oled_step=%d !!!!!!!!!!!!!", oled_lock, oled_step);
}

void lock_oled_onoff(int lock) {
  oled_lock = lock;
  stop_timer(oled_timer);
  start_timer(oled_timer, TIMER_ONCE);
  SVR_LOG(MODULE, LOG_NOTICE, " !!!!!!!!!! lock=%d !!!!!!!!!!!!!", oled_lock);
}
