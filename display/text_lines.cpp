// Line rendering: every character becomes a glyph cell, a window of its
// font's size, that is filled, shown and released.
#include "display/text_lines.h"

#include <cstring>

text_line line_notify[LINE_LIST];
text_line line_disp[LINE_LIST];
text_line menu_line[LINE_LIST];

namespace {

constexpr colour WHITE = 0xffffff;
constexpr colour BLACK = 0;

// The pixel of `source` at screen position (x, y); black off the source.
colour source_pixel(const window *source, int x, int y) {
  if (source == nullptr) return BLACK;
  int row = source->y_last - y;
  int column = x - source->x;
  if (row < 0 || row >= source->height || column < 0 || column >= source->width) return BLACK;
  return source->pixels[static_cast<size_t>(row) * source->width + column];
}

int list_length(const text_line *lines) {
  int n = 0;
  while (n < LINE_LIST && lines[n].length > 0) ++n;
  return n;
}

// plain: every line centred and drawn with the area's colours.
void draw_list(const text_line *lines, window *area, bool plain) {
  clear_window(area);
  int n = list_length(lines);
  if (n == 0) return;
  int sum = 0;
  for (int k = 0; k < n; ++k) sum += lines[k].font->height;
  int margin = (area->height - sum) / 3;
  int top = area->y_last - margin;
  const window *source = area->own_pixels != 0 ? area : root;
  for (int k = 0; k < n; ++k) {
    const text_line &line = lines[k];
    const font_info *font = line.font;
    int bottom = top - font->height + 1;
    int x = (!plain && line.align_left == 1) ? 0 : area->x + (area->width - line.length * font->width) / 2;
    bool reverse = !plain && line.attr == 1;
    for (int c = 0; c < line.length && line.text[c] != '\0'; ++c) {
      window *cell = create_window(x, bottom, font->width, font->height, reverse ? BLACK : COLOUR_NONE,
                                   reverse ? WHITE : COLOUR_NONE, area, "font", 1, 0);
      if (cell != nullptr) {
        font2window(static_cast<unsigned char>(line.text[c]), cell, source, font);
        show_window(cell);
        destroy_window(cell);
      }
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

void clear_lines(text_line *lines) { memset(lines, 0, sizeof(text_line) * LINE_LIST); }
