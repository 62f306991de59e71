// The device seam: the three devices the server drives, the panel, the keys
// and the backlight, as one small table of callbacks.
//
// The drawing code composes whole frames and hands them to `panel_frame`;
// the power code asks for power steps; the keypad code reads one key
// transition at a time as the terminal's scan code; the backlight is
// switched on and off. Nothing above this layer knows which devices do it.
//
// The terminal's own drivers (/dev/glcd, /dev/kbd, a line of /dev/gpio) are
// the first implementation and the default. Standard Linux devices are
// chosen at start-up, each on its own, by environment variables:
//   UISVR_PANEL=fbdev:PATH       a frame buffer (/dev/fb0)
//   UISVR_KEYS=evdev:PATH        an input device (/dev/input/event0), with
//   UISVR_KEYMAP=FILE            its key map (board/default.keymap)
//   UISVR_BACKLIGHT=sysfs:PATH   a backlight class device folder
// A setting that cannot be used is logged once, and its device then behaves
// as a missing terminal device.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>

// The frame the server composes: 160 x 128 pixels, rows from the top, three
// bytes a pixel (red, green, blue), 6 bits each.
constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 128;
constexpr int FRAME_BYTES = FRAME_WIDTH * FRAME_HEIGHT * 3;  // 61440

// The panel's power steps. Each is one request on the terminal.
enum panel_step {
  PANEL_OFF = 0,     // display off (the last step of the countdown)
  PANEL_ON = 1,      // display on (start-up)
  PANEL_DIM = 2,     // the dim level (the first step of the countdown)
  PANEL_BRIGHT = 3,  // full brightness (every wake-up)
};

// The backlight's failures, which the log tells apart.
enum {
  BACKLIGHT_NO_DEVICE = -1,
  BACKLIGHT_REFUSED = -2,
};

struct board {
  // Opens the panel, once, before anything is drawn: its descriptor, or -1
  // (logged where the reason is not plain from errno).
  int (*panel_open)();
  // The panel's default window before the first frame, on descriptor `fd`;
  // 0.
  int (*panel_default)(int fd);
  // Shows a whole frame (FRAME_BYTES); the result of the transfer, -1 when
  // it failed (logged).
  int (*panel_frame)(int fd, const uint8_t *frame);
  // A power step; the device's result.
  int (*panel_step)(int fd, int step);

  // Opens the keys: the descriptor to watch for reading, or -1 with errno.
  int (*keys_open)();
  // One key transition as a scan code (bit 7 set for a release): 1 with
  // `*scan` set; 0 when there is none now (on a hang-up: the device ended);
  // -1 with errno.
  ssize_t (*keys_read)(int fd, uint8_t *scan);
  // A keys device that went away (a hang-up, ENODEV): closes `fd` and logs
  // it once; the keypad code then opens it again until it is back. Null:
  // the device is given up, as the terminal's keypad is.
  void (*keys_lost)(int fd);

  // Switches the backlight on (1) or off (0): 0, BACKLIGHT_NO_DEVICE when
  // the device cannot be had, BACKLIGHT_REFUSED when it refused; errno set.
  int (*backlight)(uint8_t on);
};

// Whether this build has the standard devices (UISVR_STANDARD_DEVICES):
// without them, no keys device ever comes back (keys_lost is null).
#ifdef UISVR_NO_STANDARD_DEVICES
constexpr bool BOARD_STANDARD_DEVICES = false;
#else
constexpr bool BOARD_STANDARD_DEVICES = true;
#endif

// The devices of this process, chosen from the environment at the first
// call and kept.
const board *get_board();
