// A backlight class device: `brightness` and `bl_power` written, and
// `max_brightness` read once. The switch of the terminal's backlight line,
// the panel's dim level and its power-down combine into one brightness and
// one power state, and a file is written only when its value changes.
#include "board/backlight_sysfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"

namespace {

constexpr const char *MODULE = "backlight";
constexpr int BL_POWER_ON = 0;    // FB_BLANK_UNBLANK
constexpr int BL_POWER_DOWN = 4;  // FB_BLANK_POWERDOWN

struct backlight_state {
  char path[256];       // the class device's folder
  bool opened;          // max_brightness has been read
  long max_brightness;  // as the device reports it
  long level;           // the brightness of "on": as found at the first use, or the maximum
  bool on;              // switched on
  bool dimmed;          // the panel's dim step
  bool blanked;         // the panel's off step
  long written_brightness;  // the last values written; -1 before the first
  int written_power;
};

backlight_state bl = {{}, false, 0, 0, true, false, false, -1, -1};

// Reads a number from the file NAME of the folder: the value, or -1.
long read_number(const char *name) {
  char file[320];
  snprintf(file, sizeof(file), "%s/%s", bl.path, name);
  int fd = open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[32] = {};
  ssize_t n = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (n <= 0) return -1;
  char *end = nullptr;
  long value = strtol(text, &end, 10);
  return end == text || value < 0 ? -1 : value;
}

int write_number(const char *name, long value) {
  char file[320];
  snprintf(file, sizeof(file), "%s/%s", bl.path, name);
  int fd = open(file, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[32];
  int length = snprintf(text, sizeof(text), "%ld\n", value);
  ssize_t n = write(fd, text, static_cast<size_t>(length));
  int saved = errno;
  close(fd);
  errno = saved;
  return n == length ? 0 : -1;
}

int open_backlight() {
  if (bl.opened) return 0;
  errno = 0;
  long max = read_number("max_brightness");
  if (max <= 0) {
    if (errno == 0) errno = EINVAL;
    SVR_LOG(MODULE, LOG_SYSERR, "%s: no max_brightness: %m", bl.path);
    return -1;
  }
  long now = read_number("brightness");
  bl.max_brightness = max;
  bl.level = now > 0 && now <= max ? now : max;
  bl.opened = true;
  bl.written_brightness = -1;
  bl.written_power = -1;
  return 0;
}

// Brings the device to the combined state.
int apply() {
  if (open_backlight() < 0) return BACKLIGHT_NO_DEVICE;
  long level = bl.dimmed ? (bl.max_brightness / 4 > 0 ? bl.max_brightness / 4 : 1) : bl.level;
  if (level > bl.level) level = bl.level;
  long brightness = bl.on ? level : 0;
  int power = bl.blanked ? BL_POWER_DOWN : BL_POWER_ON;
  int result = 0;
  const int failed = BACKLIGHT_REFUSED;
  // Power up before the level, and the level down before powering down, so
  // that the light never flashes at a level it should not have.
  if (power == BL_POWER_ON && power != bl.written_power) {
    if (write_number("bl_power", power) < 0) result = failed; else bl.written_power = power;
  }
  if (brightness != bl.written_brightness) {
    if (write_number("brightness", brightness) < 0) result = failed; else bl.written_brightness = brightness;
  }
  if (power == BL_POWER_DOWN && power != bl.written_power) {
    if (write_number("bl_power", power) < 0) result = failed; else bl.written_power = power;
  }
  return result;
}

int backlight_switch(uint8_t on) {
  bl.on = on != 0;
  return apply();
}

int backlight_dim(int on) {
  bl.dimmed = on != 0;
  int result = apply();
  if (result < 0) SVR_LOG(MODULE, LOG_SYSERR, "%s: %m", bl.path);
  return result;
}

int backlight_blank(int on) {
  bl.blanked = on != 0;
  int result = apply();
  if (result < 0) SVR_LOG(MODULE, LOG_SYSERR, "%s: %m", bl.path);
  return result;
}

}  // namespace

void sysfs_backlight(board *b, const char *path, fbdev_backlight *panel) {
  strncpy(bl.path, path, sizeof(bl.path) - 1);
  b->backlight = backlight_switch;
  if (panel != nullptr) {
    panel->dim = backlight_dim;
    panel->blank = backlight_blank;
    // A level between off and on needs at least three: 0, dim, bright.
    panel->can_dim = open_backlight() == 0 && bl.max_brightness >= 2;
  }
}
