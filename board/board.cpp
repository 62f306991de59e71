// The choice of devices: the terminal's, or a standard Linux device for
// each of the panel, the keys and the backlight whose variable is set.
#include "board/board.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "board/terminal.h"
#include "core/log.h"
#ifndef UISVR_NO_STANDARD_DEVICES
#include "board/backlight_sysfs.h"
#include "board/evdev.h"
#include "board/fbdev.h"
#endif

namespace {

constexpr const char *MODULE = "board";

board the_board;
bool chosen = false;

#ifdef UISVR_NO_STANDARD_DEVICES

// A build with the terminal's devices only (its own firmware): a setting
// for another device is said once, and the terminal's is used.
void choose() {
  terminal_panel(&the_board);
  terminal_keys(&the_board);
  terminal_backlight(&the_board);
  for (const char *variable : {"UISVR_PANEL", "UISVR_KEYS", "UISVR_BACKLIGHT"}) {
    const char *value = getenv(variable);
    if (value != nullptr && value[0] != '\0')
      SVR_LOG(MODULE, LOG_FAILED, "%s: this server is built without the standard devices", variable);
  }
}

#else

constexpr size_t PATH_MAX_BYTES = 255;

// A device that cannot be had: every call fails, as a missing node does.
int no_open() {
  errno = ENODEV;
  return -1;
}
int no_default(int) { return 0; }
int no_frame(int, const uint8_t *) {
  errno = EBADF;
  return -1;
}
int no_step(int, int) {
  errno = EBADF;
  return -1;
}
ssize_t no_read(int, uint8_t *) {
  errno = EBADF;
  return -1;
}
int no_backlight(uint8_t) {
  errno = ENODEV;
  return -1;
}
// UISVR_BACKLIGHT=none: a board without a switchable backlight (an OLED, a
// light that is always on); every switch succeeds and does nothing.
int none_backlight(uint8_t) { return 0; }

// The path of VARIABLE's value "KIND:PATH", or null: unset or empty (the
// terminal's device), or unusable (logged with the `expected` form, and
// `*bad` set).
const char *setting(const char *variable, const char *kind, const char *expected, bool *bad) {
  const char *value = getenv(variable);
  *bad = false;
  if (value == nullptr || value[0] == '\0') return nullptr;
  size_t kind_length = strlen(kind);
  const char *path = value + kind_length + 1;
  const char *why = nullptr;
  if (strncmp(value, kind, kind_length) != 0 || value[kind_length] != ':')
    why = "unknown kind";
  else if (path[0] != '/')
    why = "not an absolute path";
  else if (strlen(path) > PATH_MAX_BYTES)
    why = "path too long";
  if (why == nullptr) return path;
  SVR_LOG(MODULE, LOG_FAILED, "%s=\"%.*s\": %s (expected %s)", variable, 300, value, why, expected);
  *bad = true;
  return nullptr;
}

void choose() {
  terminal_panel(&the_board);
  terminal_keys(&the_board);
  terminal_backlight(&the_board);
  bool bad = false;
  const char *panel = setting("UISVR_PANEL", "fbdev", "fbdev:PATH", &bad);
  if (bad) {
    the_board.panel_open = no_open;
    the_board.panel_default = no_default;
    the_board.panel_frame = no_frame;
    the_board.panel_step = no_step;
  }
  const char *keys = setting("UISVR_KEYS", "evdev", "evdev:PATH", &bad);
  if (bad) {
    the_board.keys_open = no_open;
    the_board.keys_read = no_read;
    the_board.keys_lost = nullptr;
  }
  const char *value = getenv("UISVR_BACKLIGHT");
  bool none = value != nullptr && strcmp(value, "none") == 0;
  const char *backlight = none ? nullptr : setting("UISVR_BACKLIGHT", "sysfs", "sysfs:PATH or none", &bad);
  if (bad) the_board.backlight = no_backlight;
  if (none) the_board.backlight = none_backlight;
  static fbdev_backlight panel_backlight;
  if (backlight != nullptr) sysfs_backlight(&the_board, backlight, panel != nullptr ? &panel_backlight : nullptr);
  if (panel != nullptr) fbdev_panel(&the_board, panel, backlight != nullptr ? &panel_backlight : nullptr);
  const char *keymap = getenv("UISVR_KEYMAP");
  if (keys != nullptr) evdev_keys(&the_board, keys, keymap != nullptr && keymap[0] != '\0' ? keymap : nullptr);
}

#endif

}  // namespace

const board *get_board() {
  if (!chosen) {
    choose();
    chosen = true;
  }
  return &the_board;
}
