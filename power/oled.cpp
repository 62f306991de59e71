#include "power/oled.h"

#include <cstdint>

#include "display/window.h"
#include "platform/device.h"
#include "core/log.h"

namespace {

int oled_timer = 0;  // the 30000 ms countdown: oled_display_off
int oled_step = 0;   // OLED_STEP_LIT, OLED_STEP_DIMMED, 0 or below off
int oled_lock = 0;   // non-zero while a client holds the panel lock

constexpr const char *MODULE = "oled";
constexpr int OLED_COUNTDOWN_MS = 30000;

// Dot-current levels, one per colour channel, in the driver's order.
constexpr uint32_t DOT_BRIGHT[3] = {0xAB, 0x4A, 0xCB};
constexpr uint32_t DOT_DIM[3] = {0x11, 0x11, 0x11};

int display_power(int32_t on) { return dev_ioctl(get_oled_fd(), OLED_REQ_POWER, &on, sizeof(on)); }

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
  uint32_t levels[3];
  const uint32_t *set = bright != 0 ? DOT_BRIGHT : DOT_DIM;
  for (int k = 0; k < 3; ++k) levels[k] = set[k];
  return dev_ioctl(get_oled_fd(), OLED_REQ_DOT_CURRENT, levels, sizeof(levels));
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
