// Windows and the shadow frame buffer.
#include "display/window.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace {

constexpr size_t ROW_BYTES = 3 * SCREEN_WIDTH;

// The panel's frame, rows from the top: memory taken when the process
// starts, zero (black) at start, kept for its life (no destructor: a static
// object's destructor is registered through the C++ library on ARM).
struct frame_buffer {
  uint8_t *bytes = static_cast<uint8_t *>(calloc(FB_BYTES, 1));
  // Rows are copied at most this many bytes at a time: blocks of eight
  // screen rows, which the C library copies with its vector moves (a value
  // kept here rather than a constant, so that the compiler leaves each copy
  // to the C library).
  size_t copy_block = 8 * ROW_BYTES;
  size_t set_block = 4 * ROW_BYTES;  // the same for rows set to one byte
  uint32_t reached = 0;              // counts the times drawing code reached the frame
};

frame_buffer shadow_fb;
int oled_fd = -1;        // /dev/glcd, open for the life of the process
window *root = nullptr;  // the whole screen, with the background picture

// The part of a window that lies on the screen: window columns [from, to),
// window rows [top, bottom), and the frame-buffer bytes of window row `top`
// at column `from`; false when nothing does.
struct visible_part {
  int from, to;
  int top, bottom;
  uint8_t *fb;
};

bool visible(const window *win, visible_part *part) {
  part->from = win->x < 0 ? -win->x : 0;
  part->to = win->x + win->width > SCREEN_WIDTH ? SCREEN_WIDTH - win->x : win->width;
  // Window row i shows screen row y_last - i.
  part->top = win->y_last >= SCREEN_HEIGHT ? win->y_last - (SCREEN_HEIGHT - 1) : 0;
  part->bottom = win->y < 0 ? win->y_last + 1 : win->height;
  if (part->from >= part->to || part->top >= part->bottom) return false;
  part->fb = fb_row(win->y_last - part->top) + 3 * (win->x + part->from);
  return true;
}

// Fills `count` pixels at `p` with the colour whose three bytes are at `p`
// already, doubling what is filled.
void spread_pixel(uint8_t *p, size_t count) {
  size_t done = 1;
  while (done < count) {
    size_t n = done < count - done ? done : count - done;
    memcpy(p + 3 * done, p, 3 * n);
    done += n;
  }
}

// Fills `rows` frame-buffer rows of `bytes` from `first` (rows ROW_BYTES
// apart) with the colour of `rgb`.
void fill_rows(uint8_t *first, size_t bytes, int rows, const uint8_t rgb[3]) {
  if (rgb[0] == rgb[1] && rgb[1] == rgb[2] && bytes == ROW_BYTES) {
    // Black, white and greys: set in blocks of four rows, which the C
    // library sets with its vector stores.
    size_t left = ROW_BYTES * static_cast<size_t>(rows);
    const size_t block = shadow_fb.set_block;
    for (size_t at = 0; at < left; at += block) memset(first + at, rgb[0], left - at < block ? left - at : block);
    return;
  }
  memcpy(first, rgb, 3);
  spread_pixel(first, bytes / 3);
  // The rows filled so far are copied below them, doubling up to a block.
  int done = 1;
  while (done < rows) {
    int n = done < rows - done ? done : rows - done;
    if (bytes == ROW_BYTES && static_cast<size_t>(n) * ROW_BYTES > shadow_fb.copy_block)
      n = static_cast<int>(shadow_fb.copy_block / ROW_BYTES);
    copy_rows(first + ROW_BYTES * done, first, bytes, n, ROW_BYTES);
    done += n;
  }
}

}  // namespace

uint8_t *fb_row(int y) {
  ++shadow_fb.reached;
  return shadow_fb.bytes + ROW_BYTES * (SCREEN_HEIGHT - 1 - y);
}

uint32_t fb_reached() { return shadow_fb.reached; }

const uint8_t *shadow_frame() { return shadow_fb.bytes; }

void clear_shadow_fb() {
  ++shadow_fb.reached;
  memset(shadow_fb.bytes, 0, FB_BYTES);
}

int open_oled() {
  if (shadow_fb.bytes == nullptr) {
    log_text(STDERR_FILENO, "no memory for the frame buffer\n");
    return -1;
  }
  oled_fd = get_board()->panel_open();
  return oled_fd;
}

int get_oled_fd() { return oled_fd; }

window *get_root() { return root; }

void set_root(window *win) { root = win; }

void copy_rows(uint8_t *dst, const uint8_t *src, size_t row_bytes, int rows, size_t stride) {
  if (rows <= 0) return;
  if (row_bytes != stride || stride != ROW_BYTES) {
    for (int i = 0; i < rows; ++i) memcpy(dst + stride * i, src + stride * i, row_bytes);
    return;
  }
  size_t left = ROW_BYTES * static_cast<size_t>(rows);
  const size_t block = shadow_fb.copy_block;
  for (size_t at = 0; at < left; at += block) memcpy(dst + at, src + at, left - at < block ? left - at : block);
}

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
  win->pixels = static_cast<uint8_t *>(malloc(count * PIXEL_BYTES));
  if (win->pixels == nullptr) {
    free(win);
    return nullptr;
  }
  // The background's bytes, also for COLOUR_NONE: such a window shows white
  // until something fills it.
  colour_to_panel(win->pixels, win->background);
  spread_pixel(win->pixels, count);
  win->own_pixels = own_pixels;
  return win;
}

bool make_area(window *area, int32_t x, int32_t y, int32_t width, int32_t height, colour background,
               colour foreground, const char *label) {
  if (width <= 0 || height <= 0) return false;
  *area = window{};
  area->width = width;
  area->height = height;
  area->x = x;
  area->x_last = x + width - 1;
  area->y = y;
  area->y_last = y + height - 1;
  area->label = label;
  area->parent = root;
  area->background = background;
  area->foreground = foreground;
  return true;
}

window *create_area(int32_t x, int32_t y, int32_t width, int32_t height, colour background, colour foreground,
                    const char *label) {
  window area;
  if (!make_area(&area, x, y, width, height, background, foreground, label)) return nullptr;
  auto *win = static_cast<window *>(malloc(sizeof(window)));
  if (win != nullptr) *win = area;
  return win;
}

void destroy_window(window *win) {
  if (win == nullptr) return;
  free(win->pixels);
  free(win);
}

void show_window(const window *win) {
  visible_part part;
  if (win == nullptr || win->pixels == nullptr || !visible(win, &part)) return;
  const uint8_t *src = win->pixels + 3 * (static_cast<size_t>(part.top) * win->width + part.from);
  size_t bytes = 3 * static_cast<size_t>(part.to - part.from);
  size_t stride = 3 * static_cast<size_t>(win->width);
  if (bytes == ROW_BYTES) {
    copy_rows(part.fb, src, bytes, part.bottom - part.top, ROW_BYTES);
    return;
  }
  for (int i = part.top; i < part.bottom; ++i, src += stride, part.fb += ROW_BYTES) memcpy(part.fb, src, bytes);
}

void fill_rect(int x, int y, int width, int height, colour c) {
  if (width <= 0 || height <= 0) return;
  window rect{};
  rect.x = x;
  rect.y = y;
  rect.width = width;
  rect.height = height;
  rect.y_last = y + height - 1;
  visible_part part;
  if (!visible(&rect, &part)) return;
  uint8_t rgb[3];
  colour_to_panel(rgb, c);
  fill_rows(part.fb, 3 * static_cast<size_t>(part.to - part.from), part.bottom - part.top, rgb);
}

void clear_window(const window *win) {
  if (win == nullptr) return;
  visible_part part;
  if (!visible(win, &part)) return;
  size_t bytes = 3 * static_cast<size_t>(part.to - part.from);
  int rows = part.bottom - part.top;
  if (win->own_pixels != 0 && win->pixels != nullptr) {
    // Its own picture, as show_window shows it.
    show_window(win);
  } else if (win->own_pixels == 0 && win->background == COLOUR_NONE && root != nullptr && root->pixels != nullptr) {
    // The root picture behind it; the root covers the screen, so its rows
    // are laid out as the frame buffer's.
    const uint8_t *behind = root->pixels + (part.fb - shadow_fb.bytes);
    copy_rows(part.fb, behind, bytes, rows, ROW_BYTES);
  } else {
    // A plain colour (also a picture window without pixels, and no root:
    // the background's own bytes).
    uint8_t rgb[3];
    colour_to_panel(rgb, win->background);
    fill_rows(part.fb, bytes, rows, rgb);
  }
}

void sync_fb() { get_board()->panel_frame(oled_fd, shadow_fb.bytes); }

int set_oled_default(int fd) { return get_board()->panel_default(fd); }
