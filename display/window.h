// Windows and the shadow frame buffer.
//
// The server keeps a copy of the whole panel, `shadow_fb`, in the panel's own
// format, and draws into it only through windows: rectangles with their own
// buffer of pixels, kept in that same format (3 bytes a pixel), so that a
// window is shown by copying its rows. Nothing reaches the panel until
// sync_fb sends the whole buffer. Screen rows count upwards from the bottom
// (y = 0 is the bottom row); frame-buffer rows count down from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "platform/log_write.h"

constexpr int SCREEN_WIDTH = FRAME_WIDTH;
constexpr int SCREEN_HEIGHT = FRAME_HEIGHT;
constexpr int FB_BYTES = FRAME_BYTES;  // 61440
constexpr int TITLE_BOTTOM = 110;  // first screen row of the title bar

// A colour is 0x00RRGGBB. As a background, COLOUR_NONE (-1) means the window
// has no fill of its own: the picture of the root window shows through.
using colour = int32_t;
constexpr colour COLOUR_NONE = -1;
constexpr colour WHITE = 0xffffff;
constexpr colour BLACK = 0;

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

// The colour a pixel's three panel bytes show, 0x00RRGGBB with the low two
// bits of each component zero.
constexpr colour panel_colour(const uint8_t *p) { return p[0] << 18 | p[1] << 10 | p[2] << 2; }

// The colour as the panel shows it: the low two bits of each component zero.
constexpr colour shown_colour(colour c) { return static_cast<colour>(static_cast<uint32_t>(c) & 0xfcfcfcu); }

struct window {
  int32_t width;        // columns
  int32_t height;       // rows
  int32_t x;            // screen column of the left edge
  int32_t x_last;       // x + width - 1
  int32_t y;            // screen row of the bottom edge
  int32_t y_last;       // y + height - 1, the top edge
  uint8_t *image;       // picture bytes during a load (not owned), or null
  uint8_t *pixels;      // width * height pixels of 3 panel bytes, row 0 at the top (owned)
  window *parent;       // for colour inheritance at creation only
  const char *label;    // name for diagnostics
  colour background;    // fill; COLOUR_NONE: the root picture shows through
  colour foreground;    // ink of glyphs drawn into the window
  int32_t own_pixels;   // the pixel buffer is the window's background (a picture)
  int32_t image_size;   // bytes at `image`
  uint32_t changes;     // counts changes of `pixels`: what was composed from them is stale
};

constexpr int PIXEL_BYTES = 3;  // a pixel in the panel's format: 6 bits each of red, green, blue

// The panel's frame, `shadow_fb`, rows from the top, is this file's: memory
// owned from the start of the process. The drawing code reaches it a row at
// a time: the frame-buffer row that shows screen row `y` (0 to
// SCREEN_HEIGHT - 1), SCREEN_WIDTH * 3 bytes; the rows below it on the screen
// follow it in memory.
uint8_t *fb_row(int y);

// Counts the times drawing code reached the frame (every fb_row and every
// clear): the same count means the frame holds the same bytes.
uint32_t fb_reached();

// The whole frame as it goes to the panel, FB_BYTES bytes.
const uint8_t *shadow_frame();

// Makes the whole frame black.
void clear_shadow_fb();

// Opens the panel (get_board()) as `oled_fd`, kept for the life of the
// process; the descriptor, or -1.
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

// The same area as a record on the caller's side, with no memory of its own;
// false (and nothing set) when the size is not positive.
bool make_area(window *area, int32_t x, int32_t y, int32_t width, int32_t height, colour background,
               colour foreground, const char *label);

// Copies the window's pixels into shadow_fb; whatever lies off the screen is
// clipped.
void show_window(const window *win);

// Repaints the window's rectangle in shadow_fb from its background: its own
// picture, the root picture (background COLOUR_NONE), or its colour.
void clear_window(const window *win);

// The window's pixels (3 bytes each, rows from the top); null for an area.
inline const uint8_t *window_panel(const window *win) { return win->pixels; }

// Pixel k of a window (row-major from its top row) as a colour would give
// it, and the colour it shows.
inline void window_set_pixel(window *win, size_t k, colour c) {
  colour_to_panel(win->pixels + PIXEL_BYTES * k, c);
  ++win->changes;
}
inline colour window_pixel(const window *win, size_t k) { return panel_colour(win->pixels + PIXEL_BYTES * k); }

// Code that changes a window's pixels calls this, so that what was composed
// from them (the title bar) is made again.
inline void window_pixels_changed(window *win) { ++win->changes; }

// Paints the screen rectangle of columns x to x + width - 1 and screen rows
// y to y + height - 1 in one colour, as showing a window of that background
// would; whatever lies off the screen is clipped.
void fill_rect(int x, int y, int width, int height, colour c);

// Copies `rows` rows of `row_bytes` each from `src` into the frame buffer at
// `dst`, both with rows `stride` bytes apart: contiguous runs of rows in few
// large copies.
void copy_rows(uint8_t *dst, const uint8_t *src, size_t row_bytes, int rows, size_t stride);

// Sends the frame to the panel (the board's panel_frame).
void sync_fb();

// The trace line before a frame, "MODULE:FUNCTION:LINE: sync fb" on standard
// error (a fixed text that clients' logs are matched on), one constant
// string handed whole to the server's output (platform/log_write.h). The
// markup code keeps the module name "window" from when it was part of the
// window code.
#define SYNC_FB_TRACE(module, function) \
  log_text(STDERR_FILENO, module ":" function ":" UISVR_LINE_TEXT(__LINE__) ": sync fb\n")
#define UISVR_LINE_TEXT(line) UISVR_LINE_DIGITS(line)
#define UISVR_LINE_DIGITS(line) #line

// The panel's default window, before the first frame; always 0.
int set_oled_default(int fd);
