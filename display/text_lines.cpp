// Line rendering: every character becomes a glyph cell, a window of its
// font's size, that is filled, shown and released.
#include "display/text_lines.h"

#include <cstring>

namespace {

// The pixel of `source` at screen position (x, y); black off the source.
colour source_pixel(const window *source, int x, int y) {
  if (source == nullptr) return BLACK;
  int row = source->y_last - y;
  int column = x - source->x;
  if (row < 0 || row >= source->height || column < 0 || column >= source->width) return BLACK;
  return source->pixels[static_cast<size_t>(row) * source->width + column];
}

// Draws only the set bits of one character, for a cell on the screen over
// pixels that already hold its background, which a full cell would paint
// again.
void draw_glyph_ink(unsigned char c, int x, int bottom, const font_info *font, colour foreground) {
  uint8_t ink[3];
  colour_to_panel(ink, foreground);
  const int bytes_per_row = (font->width + 7) / 8;
  const unsigned char *glyph = font->bitmap + static_cast<size_t>(c) * font->height * bytes_per_row;
  uint8_t *first = fb_row(bottom + font->height - 1) + 3 * x;
  for (int i = 0; i < font->height; ++i) {
    // The glyph row as one number, its leftmost pixel in bit 15.
    unsigned bits = static_cast<unsigned>(glyph[i * bytes_per_row]) << 8;
    if (bytes_per_row > 1) bits |= glyph[i * bytes_per_row + 1];
    bits &= 0xffffu << (16 - font->width);
    if (bits == 0) continue;
    // Frame-buffer rows run downwards: screen row top - i is i rows below.
    uint8_t *row = first + 3 * SCREEN_WIDTH * i;
    while (bits != 0) {
      int j = __builtin_clz(bits) - 16;
      memcpy(row + 3 * j, ink, 3);
      bits &= ~(0x8000u >> j);
    }
  }
}

// Whether a cell at (x, bottom) lies on the screen inside `area`, which was
// just repainted, and its background pixels are what that repaint left
// there: the area's own colour, or the picture a transparent cell shows.
bool on_cleared_background(const window *area, const window *source, int x, int bottom, const font_info *font,
                           colour background) {
  if (x < 0 || bottom < 0 || x + font->width > SCREEN_WIDTH || bottom + font->height > SCREEN_HEIGHT) return false;
  if (x < area->x || x + font->width > area->x + area->width) return false;
  if (bottom < area->y || bottom + font->height - 1 > area->y_last) return false;
  if (background != area->background) return false;
  if (background == COLOUR_NONE) return source != nullptr;
  return area->own_pixels == 0;
}

// Draws one character straight into the frame buffer: the same pixels as a
// glyph cell of these colours at (x, bottom), filled by font2window and
// shown, without making the cell. Off-screen pixels are clipped.
void draw_glyph(unsigned char c, int x, int bottom, const font_info *font, colour foreground, colour background,
                const window *source) {
  const uint8_t *picture = source != nullptr ? window_panel(const_cast<window *>(source)) : nullptr;
  uint8_t ink[3], fill[3], black[3] = {0, 0, 0};
  colour_to_panel(ink, foreground);
  colour_to_panel(fill, background);
  const int bytes_per_row = (font->width + 7) / 8;
  const unsigned char *glyph = font->bitmap + static_cast<size_t>(c) * font->height * bytes_per_row;
  // The columns on the screen, and where they lie in the source picture.
  int j0 = x < 0 ? -x : 0;
  int j1 = x + font->width > SCREEN_WIDTH ? SCREEN_WIDTH - x : font->width;
  int top = bottom + font->height - 1;
  for (int i = 0; i < font->height; ++i) {
    int y = top - i;
    if (y < 0 || y >= SCREEN_HEIGHT || j0 >= j1) continue;
    // The glyph row as one number, its leftmost pixel in bit 15.
    unsigned bits = static_cast<unsigned>(glyph[i * bytes_per_row]) << 8;
    if (bytes_per_row > 1) bits |= glyph[i * bytes_per_row + 1];
    // The frame-buffer row, addressed by screen column: a glyph cut at the
    // left edge starts before the row, and so before the buffer on the top row.
    uint8_t *row = fb_row(y);
    const uint8_t *behind = nullptr;  // the source row at this screen row, by screen column
    int from = 0, to = 0;             // the screen columns the source covers
    if (background == COLOUR_NONE && source != nullptr) {
      int sr = source->y_last - y;
      if (sr >= 0 && sr < source->height) {
        from = source->x;
        to = source->x + source->width;
        behind = picture != nullptr ? picture + 3 * (static_cast<size_t>(sr) * source->width) - 3 * source->x
                                    : nullptr;
      }
    }
    for (int j = j0; j < j1; ++j) {
      uint8_t *q = row + 3 * (x + j);
      const uint8_t *v;
      uint8_t converted[3];
      if (bits & (0x8000u >> j)) {
        v = ink;
      } else if (background != COLOUR_NONE) {
        v = fill;
      } else {
        int sx = x + j;
        if (sx < from || sx >= to || source == nullptr) {
          v = black;
        } else if (behind != nullptr) {
          v = behind + 3 * sx;
        } else {
          colour_to_panel(converted, source->pixels[static_cast<size_t>(source->y_last - y) * source->width + sx - source->x]);
          v = converted;
        }
      }
      q[0] = v[0];
      q[1] = v[1];
      q[2] = v[2];
    }
  }
}

// plain: every line centred and drawn with the area's colours.
void draw_list(const text_line *lines, window *area, bool plain) {
  clear_window(area);
  int n = line_list_length(lines);
  if (n == 0) return;
  int sum = 0;
  for (int k = 0; k < n; ++k) sum += lines[k].font->height;
  int margin = (area->height - sum) / 3;
  int top = area->y_last - margin;
  const window *source = area->own_pixels != 0 ? area : get_root();
  for (int k = 0; k < n; ++k) {
    const text_line &line = lines[k];
    const font_info *font = line.font;
    int bottom = top - font->height + 1;
    int x = (!plain && line.align_left == 1) ? 0 : area->x + (area->width - line.length * font->width) / 2;
    bool reverse = !plain && line.attr == 1;
    // A cell's colours: black and white for reverse video, otherwise the
    // area's own (a transparent background shows the picture beneath).
    colour background = reverse ? BLACK : area->background;
    colour foreground = reverse ? WHITE : area->foreground;
    for (int c = 0; c < line.length && line.text[c] != '\0'; ++c) {
      auto ch = static_cast<unsigned char>(line.text[c]);
      if (on_cleared_background(area, source, x, bottom, font, background))
        draw_glyph_ink(ch, x, bottom, font, foreground);
      else
        draw_glyph(ch, x, bottom, font, foreground, background, source);
      x += font->width;
    }
    top = bottom - 1;
  }
}

}  // namespace

void font2window(unsigned char c, window *cell, const window *source, const font_info *font) {
  for (int i = 0; i < font->height; ++i)
    for (int j = 0; j < font->width; ++j) {
      colour pixel;
      if (glyph_bit(font, c, i, j))
        pixel = cell->foreground;
      else if (cell->background != COLOUR_NONE)
        pixel = cell->background;
      else
        pixel = source_pixel(source, cell->x + j, cell->y_last - i);
      cell->pixels[i * font->width + j] = pixel;
    }
}

void draw_lines(const text_line *lines, window *area) { draw_list(lines, area, false); }

void draw_lines_in_window(const text_line *lines, window *area) { draw_list(lines, area, true); }

int line_list_length(const text_line *lines) {
  int n = 0;
  while (n < LINE_LIST && lines[n].length > 0) ++n;
  return n;
}

void clear_lines(text_line *lines) { memset(lines, 0, sizeof(text_line) * LINE_LIST); }
