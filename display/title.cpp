#include "display/title.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/bmp.h"
#include "display/window.h"
#include "display/text_lines.h"
#include "core/log.h"
#include "platform/device.h"
#include "runtime/runtime.h"

namespace {

// The title picture's bytes as last converted into the title window, and
// the window's change count just after: the same bytes read again leave the
// window's pixels as they are, and are compared, not converted.
struct picture_key {
  const window *win;
  uint32_t changes;
  int32_t size;    // bytes at `bytes`
  uint8_t *bytes;  // the picture file's pixel bytes (owned)
};

picture_key loaded{};

// The title bar as last composed, and everything it was drawn from: the
// window's pixels (by its change count), rectangle and colours, the line.
// The same key gives the same frame rows, which are then copied instead of
// drawn again.
struct title_cache {
  const window *win;
  uint32_t changes;
  int32_t x, y, width, height, own_pixels;
  colour background, foreground;
  const font_info *font;
  char text[LINE_TEXT];
  size_t bytes;    // bytes of `frame`
  uint8_t *frame;  // the frame rows of the window, top row first
};

title_cache cache{};

// The pixel data of the title picture, `size` bytes at `fd`, into the kept
// bytes and, when they differ from the bytes the window's pixels were made
// from, into the window. Read whole when they can be compared; compared
// before anything is written. -1 after the message when nothing could be
// read; the window is then as it was.
int read_title_data(int fd, int32_t size, window *win) {
  bool keyed = loaded.win == win && loaded.changes == win->changes && loaded.bytes != nullptr && loaded.size == size;
  if (!keyed) {
    free(loaded.bytes);
    loaded = picture_key{nullptr, 0, size, static_cast<uint8_t *>(malloc(static_cast<size_t>(size)))};
    // No memory to keep the bytes: straight into the window.
    if (loaded.bytes == nullptr) return read_into_window(fd, size, win);
  }
  uint8_t piece[3 * SCREEN_WIDTH * (SCREEN_HEIGHT - TITLE_BOTTOM)];  // the default title bar's whole picture
  size_t total = static_cast<size_t>(size), at = 0;
  bool differs = !keyed, ended = false;
  while (at < total) {
    size_t want = total - at < sizeof(piece) ? total - at : sizeof(piece);
    uint8_t *into = differs ? loaded.bytes + at : piece;
    ssize_t got = ended ? 0 : dev_read(fd, into, want);
    if (at == 0 && got <= 0) {
      __debug_log(LOG_SYSERR, "getBMPdata", "bmp", __LINE__, "SYS ERROR: %m");  // the reader's message (a fixed text)
      return -1;
    }
    size_t have = got > 0 ? static_cast<size_t>(got) : 0;
    if (have < want) {
      memset(into + have, 0, want - have);  // what a short read leaves is zero
      ended = true;
    }
    if (!differs && memcmp(piece, loaded.bytes + at, want) != 0) {
      memcpy(loaded.bytes + at, piece, want);
      differs = true;
    }
    at += want;
  }
  if (!differs) return 0;
  win->image = loaded.bytes;
  win->image_size = size;
  bm2sync(win);
  win->image = nullptr;
  win->image_size = 0;
  loaded.win = win;
  loaded.changes = win->changes;
  return 0;
}

// Reads the title picture into the window, as load_image_to_window does but
// without showing it; false when the read fails and the window stays as it
// was. The same bytes read again leave the window's pixels as they are.
bool load_title_picture(window *win) {
  bmp_info info{};
  int fd = open_picture(&info, "/usr/etc/icon/title.bmp");
  if (fd < 0) return false;
  int rc = win->pixels != nullptr ? read_title_data(fd, info.data_size, win) : 0;
  dev_close(fd);
  return rc == 0;
}

// Whether the composed bar may be kept: the window spans the screen's width
// and lies on it, and the line's cells stay inside its rows, so that the
// drawing touches no frame byte outside those rows.
bool keepable(const window *win, const font_info *font) {
  if (win->x != 0 || win->width != SCREEN_WIDTH || win->y < 0 || win->y_last >= SCREEN_HEIGHT) return false;
  int margin = (win->height - font->height) / 3;
  return margin >= 0 && font->height + margin <= win->height;
}

bool cache_matches(const window *win, const text_line &line) {
  size_t bytes = 3 * static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  return cache.frame != nullptr && cache.win == win && cache.changes == win->changes && cache.bytes == bytes &&
         cache.x == win->x && cache.y == win->y && cache.width == win->width && cache.height == win->height &&
         cache.own_pixels == win->own_pixels && cache.background == win->background &&
         cache.foreground == win->foreground && cache.font == line.font && strcmp(cache.text, line.text) == 0;
}

// Keeps the frame rows just drawn, with their key; on a failed allocation
// nothing is kept.
void cache_store(const window *win, const text_line &line) {
  size_t bytes = 3 * static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  if (cache.bytes != bytes) {
    free(cache.frame);
    cache.frame = static_cast<uint8_t *>(malloc(bytes));
    cache.bytes = bytes;
  }
  if (cache.frame == nullptr) {
    cache = title_cache{};
    return;
  }
  cache.win = win;
  cache.changes = win->changes;
  cache.x = win->x;
  cache.y = win->y;
  cache.width = win->width;
  cache.height = win->height;
  cache.own_pixels = win->own_pixels;
  cache.background = win->background;
  cache.foreground = win->foreground;
  cache.font = line.font;
  memcpy(cache.text, line.text, sizeof(cache.text));
  memcpy(cache.frame, fb_row(win->y_last), bytes);
}

// "Extension " and the number into the line; a number too long for the
// line is cut at its last character.
void title_line(text_line *line, const char *number) {
  static constexpr char prefix[] = "Extension ";
  constexpr size_t prefix_length = sizeof(prefix) - 1;
  size_t n = strnlen(number, LINE_MAX_CHARS - prefix_length);
  memcpy(line->text, prefix, prefix_length);
  memcpy(line->text + prefix_length, number, n);
  line->text[prefix_length + n] = '\0';
  line->length = static_cast<int32_t>(prefix_length + n);
  line->font = middle_font;
}

}  // namespace

void uisvr_load_title() {
  const char *number = getsyscfg("SIP_LOCAL_PHONE_NUM");
  window *title_window = get_title_window();
  if (title_window == nullptr) return;
  bool loaded_picture = load_title_picture(title_window);
  if (number == nullptr || number[0] == '\0') {
    if (loaded_picture) show_window(title_window);
    return;
  }
  // The line is drawn over the whole window, which it repaints first: the
  // picture is not shown on its own before.
  text_line list[2];
  title_line(&list[0], number);
  list[0].align_left = 0;
  list[0].attr = 0;
  list[1].length = 0;  // the end of the list
  bool keep = title_window->own_pixels != 0 && title_window->pixels != nullptr &&
              keepable(title_window, list[0].font);
  if (keep && cache_matches(title_window, list[0])) {
    copy_rows(fb_row(title_window->y_last), cache.frame, cache.bytes / title_window->height, title_window->height,
              cache.bytes / title_window->height);
    return;
  }
  draw_lines_in_window(list, title_window);
  if (keep) cache_store(title_window, list[0]);
}
