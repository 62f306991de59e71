// Windows and the shadow frame buffer.
#include "display/window.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device.h"

namespace {

uint8_t shadow_fb[FB_BYTES];  // the panel's frame, rows from the top
int oled_fd = -1;             // /dev/glcd, open for the life of the process
window *root = nullptr;       // the whole screen, with the background picture

// The part of a window row that lies on the screen: window columns [from, to)
// and the frame-buffer row; false when the row is off the screen.
struct row_span {
  int from, to;
  uint8_t *fb;
};

bool visible_row(const window *win, int i, row_span *span) {
  int y = win->y_last - i;
  if (y < 0 || y >= SCREEN_HEIGHT) return false;
  span->from = win->x < 0 ? -win->x : 0;
  span->to = win->x + win->width > SCREEN_WIDTH ? SCREEN_WIDTH - win->x : win->width;
  if (span->from >= span->to) return false;
  span->fb = shadow_fb + 3 * (SCREEN_WIDTH * (SCREEN_HEIGHT - 1 - y) + win->x);
  return true;
}

}  // namespace

uint8_t *fb_row(int y) { return shadow_fb + 3 * SCREEN_WIDTH * (SCREEN_HEIGHT - 1 - y); }

const uint8_t *shadow_frame() { return shadow_fb; }

void clear_shadow_fb() { memset(shadow_fb, 0, sizeof(shadow_fb)); }

int open_oled() {
  oled_fd = dev_open("/dev/glcd", O_RDWR);
  return oled_fd;
}

int get_oled_fd() { return oled_fd; }

window *get_root() { return root; }

void set_root(window *win) { root = win; }

// A window record with its rectangle, no pixel buffer yet; null when the
// size is not positive or memory runs out.
static window *new_window_record(int32_t x, int32_t y, int32_t width, int32_t height, window *parent, const char *label) {
  if (width <= 0 || height <= 0) return nullptr;
  auto *win = static_cast<window *>(calloc(1, sizeof(window)));
  if (win == nullptr) return nullptr;
  win->width = width;
  win->height = height;
  win->x = x;
  win->x_last = x + width - 1;
  win->y = y;
  win->y_last = y + height - 1;
  win->label = label;
  win->parent = parent;
  return win;
}

window *create_window(int32_t x, int32_t y, int32_t width, int32_t height, colour background,
                      colour foreground, window *parent, const char *label, int32_t inherit,
                      int32_t own_pixels) {
  window *win = new_window_record(x, y, width, height, parent, label);
  if (win == nullptr) return nullptr;
  bool from_parent = inherit != 0 && parent != nullptr;
  win->background = from_parent && background < 0 ? parent->background : background;
  win->foreground = from_parent && foreground < 0 ? parent->foreground : foreground;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  win->pixels = static_cast<colour *>(malloc(count * sizeof(colour)));
  if (win->pixels == nullptr) {
    free(win);
    return nullptr;
  }
  for (size_t k = 0; k < count; ++k) win->pixels[k] = win->background;
  win->own_pixels = own_pixels;
  return win;
}

window *create_area(int32_t x, int32_t y, int32_t width, int32_t height, colour background, colour foreground,
                    const char *label) {
  window *win = new_window_record(x, y, width, height, root, label);
  if (win == nullptr) return nullptr;
  win->background = background;
  win->foreground = foreground;
  return win;
}

void destroy_window(window *win) {
  if (win == nullptr) return;
  free(win->panel);
  free(win->pixels);
  free(win);
}

const uint8_t *window_panel(window *win) {
  if (win->panel != nullptr || win->pixels == nullptr) return win->panel;
  size_t count = static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  win->panel = static_cast<uint8_t *>(malloc(count * 3));
  if (win->panel == nullptr) return nullptr;
  for (size_t k = 0; k < count; ++k) colour_to_panel(win->panel + 3 * k, win->pixels[k]);
  return win->panel;
}

void window_pixels_changed(window *win) {
  free(win->panel);
  win->panel = nullptr;
}

void show_window(const window *win) {
  if (win == nullptr || win->pixels == nullptr) return;
  row_span span;
  for (int i = 0; i < win->height; ++i) {
    if (!visible_row(win, i, &span)) continue;
    if (win->panel != nullptr) {
      const uint8_t *src = win->panel + 3 * (static_cast<size_t>(i) * win->width);
      memcpy(span.fb + 3 * span.from, src + 3 * span.from, 3 * static_cast<size_t>(span.to - span.from));
      continue;
    }
    const colour *src = win->pixels + static_cast<size_t>(i) * win->width;
    for (int j = span.from; j < span.to; ++j) colour_to_panel(span.fb + 3 * j, src[j]);
  }
}

void clear_window(const window *win) {
  if (win == nullptr) return;
  // Pictures are copied from their panel copy.
  const uint8_t *own = win->own_pixels != 0 ? window_panel(const_cast<window *>(win)) : nullptr;
  const uint8_t *behind =
      win->own_pixels == 0 && win->background == COLOUR_NONE && root != nullptr ? window_panel(root) : nullptr;
  // A plain colour: one screen row of it, made once, is copied into each row.
  uint8_t fill[3 * SCREEN_WIDTH];
  bool plain = win->own_pixels == 0 && (win->background != COLOUR_NONE || root == nullptr);
  if (plain) {
    int n = win->width < SCREEN_WIDTH ? win->width : SCREEN_WIDTH;
    colour_to_panel(fill, win->background);
    for (int k = 1; k < n; ++k) memcpy(fill + 3 * k, fill, 3);
  }
  row_span span;
  for (int i = 0; i < win->height; ++i) {
    if (!visible_row(win, i, &span)) continue;
    size_t n = 3 * static_cast<size_t>(span.to - span.from);
    if (own != nullptr) {
      memcpy(span.fb + 3 * span.from, own + 3 * (static_cast<size_t>(i) * win->width + span.from), n);
    } else if (behind != nullptr) {
      // The root covers the screen: its row is the frame-buffer row.
      int r = SCREEN_HEIGHT - 1 - (win->y_last - i);
      memcpy(span.fb + 3 * span.from, behind + 3 * (static_cast<size_t>(r) * SCREEN_WIDTH + win->x + span.from), n);
    } else if (win->own_pixels != 0 || (win->background == COLOUR_NONE && root != nullptr)) {
      // No memory for the panel copy: convert as we go.
      const window *from = win->own_pixels != 0 ? win : root;
      for (int j = span.from; j < span.to; ++j) {
        size_t k = win->own_pixels != 0
                       ? static_cast<size_t>(i) * win->width + j
                       : static_cast<size_t>(SCREEN_HEIGHT - 1 - (win->y_last - i)) * SCREEN_WIDTH + win->x + j;
        colour_to_panel(span.fb + 3 * j, from->pixels[k]);
      }
    } else {
      memcpy(span.fb + 3 * span.from, fill, n);
    }
  }
}

void sync_fb() {
  int32_t block[5] = {0, 0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
  dev_ioctl(oled_fd, OLED_REQ_AREA, &block[1], 4 * sizeof(int32_t));
  if (dev_ioctl(oled_fd, OLED_REQ_START_LINE, &block[0], sizeof(int32_t)) < 0) fprintf(stderr, "ioctl %m\n");
  if (dev_ioctl_value(oled_fd, OLED_REQ_FRAME_MODE, 1) < 0) fprintf(stderr, "ioctl %m\n");
  if (dev_write(oled_fd, shadow_fb, FB_BYTES) < 0) fprintf(stderr, "write oled failed: %m\n");
}

int set_oled_default(int fd) {
  // Deliberately the other order than sync_fb's (last row, then last
  // column): the panel has always been set up so; sync_fb sends its own area
  // before every frame. Do not swap.
  int32_t block[5] = {0, 0, SCREEN_HEIGHT - 1, 0, SCREEN_WIDTH - 1};
  dev_ioctl(oled_fd, OLED_REQ_AREA, &block[1], 4 * sizeof(int32_t));
  if (dev_ioctl(fd, OLED_REQ_START_LINE, &block[0], sizeof(int32_t)) < 0) fprintf(stderr, "ioctl %m\n");
  return 0;
}
