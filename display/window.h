// Windows and the shadow frame buffer.
//
// The server keeps a copy of the whole panel, `shadow_fb`, in the panel's own
// format, and draws into it only through windows: rectangles with their own
// buffer of colours. Nothing reaches the panel until sync_fb sends the whole
// buffer. Screen rows count upwards from the bottom (y = 0 is the bottom row);
// frame-buffer rows count down from the top.
#pragma once

#include <cstdint>

constexpr int SCREEN_WIDTH = 160;
constexpr int SCREEN_HEIGHT = 128;
constexpr int FB_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT * 3;  // 61440
constexpr int TITLE_BOTTOM = 110;  // first screen row of the title bar

// A colour is 0x00RRGGBB. As a background, COLOUR_NONE (-1) means the window
// has no fill of its own: the picture of the root window shows through.
using colour = int32_t;
constexpr colour COLOUR_NONE = -1;
constexpr colour WHITE = 0xffffff;
constexpr colour BLACK = 0;

// Panel driver requests.
enum {
  OLED_REQ_POWER = 2,         // int32: 1 display on, 0 off
  OLED_REQ_START_LINE = 8,    // int32 0, before each frame
  OLED_REQ_FRAME_MODE = 12,   // plain value 1, before each frame
  OLED_REQ_DOT_CURRENT = 14,  // three uint32 levels
  OLED_REQ_AREA = 161,        // four int32: first and last column, first and last row
};

struct window {
  int32_t width;        // columns
  int32_t height;       // rows
  int32_t x;            // screen column of the left edge
  int32_t x_last;       // x + width - 1
  int32_t y;            // screen row of the bottom edge
  int32_t y_last;       // y + height - 1, the top edge
  uint8_t *image;       // picture bytes during a load (not owned), or null
  colour *pixels;       // width * height colours, row 0 at the top (owned)
  window *parent;       // for colour inheritance at creation only
  const char *label;    // name for diagnostics
  colour background;    // fill; COLOUR_NONE: the root picture shows through
  colour foreground;    // ink of glyphs drawn into the window
  int32_t own_pixels;   // the pixel buffer is the window's background (a picture)
  int32_t image_size;   // bytes at `image`
  uint8_t *panel;       // `pixels` in the panel's format, or null (owned; see window_panel)
};

// The panel's frame, `shadow_fb`, rows from the top, is this file's. The
// drawing code reaches it a row at a time: the frame-buffer row that shows
// screen row `y` (0 to SCREEN_HEIGHT - 1), SCREEN_WIDTH * 3 bytes.
uint8_t *fb_row(int y);

// The whole frame as it goes to the panel, FB_BYTES bytes.
const uint8_t *shadow_frame();

// Makes the whole frame black.
void clear_shadow_fb();

// Opens /dev/glcd as `oled_fd`, kept for the life of the process; the
// descriptor, or -1.
int open_oled();

// `oled_fd`: the panel, -1 before open_oled.
int get_oled_fd();

// The whole screen's window, `root`, that holds the background picture and
// shows through every transparent area; null until start-up sets it.
window *get_root();
void set_root(window *win);

// A window filled with its background. With `inherit`, a negative colour
// stands for the parent's. Null when memory runs out or the size is not
// positive.
window *create_window(int32_t x, int32_t y, int32_t width, int32_t height, colour background,
                      colour foreground, window *parent, const char *label, int32_t inherit,
                      int32_t own_pixels);
void destroy_window(window *win);

// An area of the screen that is only ever repainted from its background and
// drawn on, never shown from its own pixels (the notification band, the
// display and menu areas): a window without a pixel buffer, so that each
// screen does not pay for filling one. Null when memory runs out.
window *create_area(int32_t x, int32_t y, int32_t width, int32_t height, colour background, colour foreground,
                    const char *label);

// Copies the window's pixels into shadow_fb; whatever lies off the screen is
// clipped.
void show_window(const window *win);

// Repaints the window's rectangle in shadow_fb from its background: its own
// picture, the root picture (background COLOUR_NONE), or its colour.
void clear_window(const window *win);

// The window's pixels in the panel's format (3 bytes each, rows from the
// top), made on first use and kept: pictures that are shown again and again
// (the background behind every transparent area, the title bar) are then
// copied, not converted. Null when memory runs out.
const uint8_t *window_panel(window *win);

// Code that changes a window's pixels after they were first shown or
// cleared calls this, so that the panel copy is made again.
void window_pixels_changed(window *win);

// Sends the frame to the panel with the requests that precede it.
void sync_fb();

// The panel's default window, before the first frame; always 0.
int set_oled_default(int fd);

// The three panel bytes of a colour: 6 bits each of red, green and blue.
constexpr uint8_t colour_red6(colour c) { return static_cast<uint8_t>((c >> 18) & 0x3f); }
constexpr uint8_t colour_green6(colour c) { return static_cast<uint8_t>((c >> 10) & 0x3f); }
constexpr uint8_t colour_blue6(colour c) { return static_cast<uint8_t>((c >> 2) & 0x3f); }

// Stores a colour as the panel's three bytes at `p`.
inline void colour_to_panel(uint8_t *p, colour c) {
  p[0] = colour_red6(c);
  p[1] = colour_green6(c);
  p[2] = colour_blue6(c);
}
