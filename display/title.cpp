#include "display/title.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/ac_window.h"
#include "display/bmp.h"
#include "display/text_lines.h"
#include "runtime/runtime.h"

namespace {

// The title bar as last composed, and everything it was drawn from: the
// window's rectangle and colours, the picture in the panel's format, the
// line. The same key gives the same frame rows, which are then copied
// instead of drawn again.
struct title_cache {
  int32_t x, y, width, height, own_pixels;
  colour background, foreground;
  const font_info *font;
  char text[LINE_TEXT];
  size_t bytes;        // bytes of `picture` and of `frame`
  uint8_t *picture;    // the window's panel copy the frame was drawn over
  uint8_t *frame;      // the frame rows of the window, top row first
};

title_cache cache{};

// Whether the composed bar may be kept: the window spans the screen's width
// and lies on it, and the line's cells stay inside its rows, so that the
// drawing touches no frame byte outside those rows.
bool keepable(const window *win, const font_info *font) {
  if (win->x != 0 || win->width != SCREEN_WIDTH || win->y < 0 || win->y_last >= SCREEN_HEIGHT) return false;
  int margin = (win->height - font->height) / 3;
  return margin >= 0 && font->height + margin <= win->height;
}

bool cache_matches(const window *win, const uint8_t *picture, const text_line &line) {
  size_t bytes = 3 * static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  return cache.frame != nullptr && cache.bytes == bytes && cache.x == win->x && cache.y == win->y &&
         cache.width == win->width && cache.height == win->height && cache.own_pixels == win->own_pixels &&
         cache.background == win->background && cache.foreground == win->foreground && cache.font == line.font &&
         strcmp(cache.text, line.text) == 0 && memcmp(cache.picture, picture, bytes) == 0;
}

// Keeps the frame rows just drawn, with their key; on a failed allocation
// nothing is kept.
void cache_store(const window *win, const uint8_t *picture, const text_line &line) {
  size_t bytes = 3 * static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  if (cache.bytes != bytes) {
    free(cache.picture);
    free(cache.frame);
    cache.picture = static_cast<uint8_t *>(malloc(bytes));
    cache.frame = static_cast<uint8_t *>(malloc(bytes));
    cache.bytes = bytes;
  }
  if (cache.picture == nullptr || cache.frame == nullptr) {
    free(cache.picture);
    free(cache.frame);
    cache = title_cache{};
    return;
  }
  cache.x = win->x;
  cache.y = win->y;
  cache.width = win->width;
  cache.height = win->height;
  cache.own_pixels = win->own_pixels;
  cache.background = win->background;
  cache.foreground = win->foreground;
  cache.font = line.font;
  memcpy(cache.text, line.text, sizeof(cache.text));
  memcpy(cache.picture, picture, bytes);
  memcpy(cache.frame, fb_row(win->y_last), bytes);
}

}  // namespace

void uisvr_load_title() {
  const char *number = getsyscfg("SIP_LOCAL_PHONE_NUM");
  window *title_window = get_title_window();
  load_image_to_window("/usr/etc/icon/title.bmp", title_window);
  if (number == nullptr || number[0] == '\0' || title_window == nullptr) return;
  text_line list[2] = {};
  // A number too long for the line is cut at its last character.
  snprintf(list[0].text, sizeof(list[0].text), "Extension %s", number);
  list[0].length = static_cast<int32_t>(strlen(list[0].text));
  list[0].font = middle_font;
  const uint8_t *picture = title_window->own_pixels != 0 ? window_panel(title_window) : nullptr;
  bool keep = picture != nullptr && keepable(title_window, list[0].font);
  if (keep && cache_matches(title_window, picture, list[0])) {
    // A row at a time: the copies stay short, as the window's own are.
    size_t row = 3 * static_cast<size_t>(title_window->width);
    for (size_t at = 0; at < cache.bytes; at += row) memcpy(fb_row(title_window->y_last) + at, cache.frame + at, row);
    return;
  }
  draw_lines_in_window(list, title_window);
  if (keep) cache_store(title_window, picture, list[0]);
}
