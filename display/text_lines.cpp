// Line rendering: every character becomes a glyph cell, a window of its
// font's size, that is filled, shown and released.
#include "display/text_lines.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t ROW_BYTES = 3 * SCREEN_WIDTH;

// The panel bytes of the pixel of `source` at screen position (x, y); black
// off the source or when it has no pixels.
const uint8_t *source_pixel(const window *source, int x, int y) {
  static constexpr uint8_t black[3] = {0, 0, 0};
  if (source == nullptr || source->pixels == nullptr) return black;
  int row = source->y_last - y;
  int column = x - source->x;
  if (row < 0 || row >= source->height || column < 0 || column >= source->width) return black;
  return source->pixels + 3 * (static_cast<size_t>(row) * source->width + column);
}

// The ink of one glyph row of width W, its leftmost pixel in bit 15 of
// `bits`, into the frame-buffer row at `p`: red and green as one 16-bit
// store, blue after them.
template <int W>
inline void ink_row(uint8_t *p, unsigned bits, uint16_t rg, uint8_t b) {
#pragma GCC unroll 16
  for (int j = 0; j < W; ++j)
    if (bits & (0x8000u >> j)) {
      memcpy(p + 3 * j, &rg, 2);
      p[3 * j + 2] = b;
    }
}

// The set bits of a glyph of width W, `height` rows, into the frame buffer
// from its top row at `row`. A row per loop turn: four per turn saved under
// 2 % of a text screen's instructions and cost 4 kB of the ARM server.
template <int W>
void ink_glyph(const unsigned char *glyph, int height, uint8_t *row, uint16_t rg, uint8_t b) {
  constexpr int BYTES = (W + 7) / 8;
#pragma GCC unroll 1
  for (int i = 0; i < height; ++i, glyph += BYTES, row += ROW_BYTES) {
    unsigned bits = static_cast<unsigned>(glyph[0]) << 8;
    if constexpr (BYTES > 1) bits |= glyph[1];
    ink_row<W>(row, bits, rg, b);
  }
}

// Any other width up to 16: a set bit at a time.
void ink_glyph_any(const unsigned char *glyph, const font_info *font, int first, int end, uint8_t *row, uint16_t rg,
                   uint8_t b) {
  const int bytes_per_row = (font->width + 7) / 8;
  const unsigned mask = 0xffffu << (16 - font->width);
  for (int i = first; i < end; ++i, glyph += bytes_per_row, row += ROW_BYTES) {
    unsigned bits = static_cast<unsigned>(glyph[0]) << 8;
    if (bytes_per_row > 1) bits |= glyph[1];
    for (bits &= mask; bits != 0; bits &= bits - 1) {
      uint8_t *q = row + 3 * (15 - __builtin_ctz(bits));
      memcpy(q, &rg, 2);
      q[2] = b;
    }
  }
}

// For each glyph of a font, its first row with ink and the row after its
// last (0 and 0 for a glyph without ink, such as the space), found on first
// use: the ink is drawn from those rows only.
struct glyph_span {
  uint8_t first, end;
};

struct ink_rows {
  const font_info *font;
  glyph_span *rows;  // 256 entries (owned)
};

// The tables live as long as the process, with no destructor: a static
// object's destructor is registered through the C++ library on ARM.
struct ink_rows_tables {
  ink_rows fonts[3] = {};
};

ink_rows_tables ink_tables;

void find_ink_rows(const font_info *font, glyph_span *rows) {
  for (int c = 0; c < 256; ++c) {
    int first = -1, last = -1;
    for (int i = 0; i < font->height; ++i)
      for (int j = 0; j < font->width; ++j)
        if (glyph_bit(font, static_cast<unsigned char>(c), i, j)) {
          if (first < 0) first = i;
          last = i;
        }
    rows[c].first = static_cast<uint8_t>(first < 0 ? 0 : first);
    rows[c].end = static_cast<uint8_t>(first < 0 ? 0 : last + 1);
  }
}

// The rows of `font`'s glyphs that hold ink, or null: every row is drawn.
const glyph_span *glyph_ink_rows(const font_info *font) {
  static const font_info *last_font = nullptr;  // the font looked up last, and its table
  static const glyph_span *last_rows = nullptr;
  if (font == last_font) return last_rows;
  if (font->height > 255) return nullptr;
  for (ink_rows &t : ink_tables.fonts) {
    if (t.font != font) {
      if (t.font != nullptr) continue;
      t.rows = static_cast<glyph_span *>(malloc(256 * sizeof(glyph_span)));
      if (t.rows == nullptr) return nullptr;
      find_ink_rows(font, t.rows);
      t.font = font;
    }
    last_font = font;
    last_rows = t.rows;
    return t.rows;
  }
  return nullptr;
}

// Draws only the set bits of one character, for a cell on the screen over
// pixels that already hold its background.
void draw_glyph_ink(unsigned char c, int x, int bottom, const font_info *font, colour foreground) {
  int first = 0, end = font->height;
  if (const glyph_span *rows = glyph_ink_rows(font)) {
    first = rows[c].first;
    end = rows[c].end;
    if (first >= end) return;
  }
  uint8_t ink[3];
  colour_to_panel(ink, foreground);
  uint16_t rg;
  memcpy(&rg, ink, 2);
  const int bytes_per_row = (font->width + 7) / 8;
  const unsigned char *glyph = font->bitmap + (static_cast<size_t>(c) * font->height + first) * bytes_per_row;
  uint8_t *top = fb_row(bottom + font->height - 1 - first) + 3 * x;
  switch (font->width) {
    case 6:
      ink_glyph<6>(glyph, end - first, top, rg, ink[2]);
      break;
    case 8:
      ink_glyph<8>(glyph, end - first, top, rg, ink[2]);
      break;
    case 12:
      ink_glyph<12>(glyph, end - first, top, rg, ink[2]);
      break;
    default:
      ink_glyph_any(glyph, font, first, end, top, rg, ink[2]);
      break;
  }
}

// Whether a cell at (x, bottom) of `font` lies wholly on the screen.
inline bool on_screen(int x, int bottom, const font_info *font) {
  return x >= 0 && bottom >= 0 && x + font->width <= SCREEN_WIDTH && bottom + font->height <= SCREEN_HEIGHT &&
         font->width <= 16;
}

// Draws one character straight into the frame buffer: the same pixels as a
// glyph cell of these colours at (x, bottom), filled by font2window and
// shown, without making the cell. Off-screen pixels are clipped.
void draw_glyph(unsigned char c, int x, int bottom, const font_info *font, colour foreground, colour background,
                const window *source) {
  if (background != COLOUR_NONE && on_screen(x, bottom, font)) {
    // A cell of one colour: painted, then its ink.
    fill_rect(x, bottom, font->width, font->height, background);
    draw_glyph_ink(c, x, bottom, font, foreground);
    return;
  }
  uint8_t ink[3], fill[3];
  colour_to_panel(ink, foreground);
  colour_to_panel(fill, background);
  // The columns on the screen.
  int j0 = x < 0 ? -x : 0;
  int j1 = x + font->width > SCREEN_WIDTH ? SCREEN_WIDTH - x : font->width;
  int top = bottom + font->height - 1;
  for (int i = 0; i < font->height; ++i) {
    int y = top - i;
    if (y < 0 || y >= SCREEN_HEIGHT || j0 >= j1) continue;
    // The frame-buffer row, addressed by screen column: a glyph cut at the
    // left edge starts before the row, and so before the buffer on the top row.
    uint8_t *row = fb_row(y);
    for (int j = j0; j < j1; ++j) {
      const uint8_t *v;
      if (glyph_bit(font, c, i, j))
        v = ink;
      else if (background != COLOUR_NONE)
        v = fill;
      else
        v = source_pixel(source, x + j, y);
      memcpy(row + 3 * (x + j), v, 3);
    }
  }
}

// The screen columns [from, to) where a cell of a line at `bottom` lies on
// the screen inside `area`, which was just repainted, over the background
// that repaint left there (the area's own colour, or the picture a
// transparent cell shows): such cells need only their ink. Empty when the
// line's rows or colours rule every cell out.
struct ink_span {
  int from, to;
};

ink_span cleared_columns(const window *area, const window *source, int bottom, const font_info *font,
                         colour background) {
  const ink_span none{0, 0};
  if (font->width > 16 || bottom < 0 || bottom + font->height > SCREEN_HEIGHT) return none;
  if (bottom < area->y || bottom + font->height - 1 > area->y_last) return none;
  if (background != area->background) return none;
  if (background == COLOUR_NONE ? source == nullptr || source->pixels == nullptr : area->own_pixels != 0) return none;
  return ink_span{area->x > 0 ? area->x : 0, area->x + area->width < SCREEN_WIDTH ? area->x + area->width : SCREEN_WIDTH};
}

// The colours and place of one line's cells.
struct line_cells {
  const text_line *line;
  int x, bottom;
  colour foreground, background;
  const window *source;
  ink_span span;
};

// A line of a font W pixels wide whose ink rows are known: the cells over
// their cleared background as ink from their inked rows, the rest whole.
template <int W>
void draw_cells(const line_cells &lc, const glyph_span *rows) {
  constexpr int BYTES = (W + 7) / 8;
  const font_info *font = lc.line->font;
  uint8_t ink[3];
  colour_to_panel(ink, lc.foreground);
  uint16_t rg;
  memcpy(&rg, ink, 2);
  uint8_t *top = lc.span.from < lc.span.to ? fb_row(lc.bottom + font->height - 1) : nullptr;
  // Held in locals: the stores into the frame could alias the records.
  const char *text = lc.line->text;
  const int length = lc.line->length, from = lc.span.from, to = lc.span.to;
  const unsigned char *bitmap = font->bitmap;
  const size_t height = static_cast<size_t>(font->height);
  int x = lc.x;
  for (int c = 0; c < length && text[c] != '\0'; ++c, x += W) {
    auto ch = static_cast<unsigned char>(text[c]);
    if (x < from || x + W > to) {
      draw_glyph(ch, x, lc.bottom, font, lc.foreground, lc.background, lc.source);
      continue;
    }
    const glyph_span g = rows[ch];
    if (g.first >= g.end) continue;
    const unsigned char *glyph = bitmap + (ch * height + g.first) * BYTES;
    ink_glyph<W>(glyph, g.end - g.first, top + 3 * x + ROW_BYTES * g.first, rg, ink[2]);
  }
}

// Any other line: a cell at a time.
void draw_cells_any(const line_cells &lc) {
  const font_info *font = lc.line->font;
  int x = lc.x;
  for (int c = 0; c < lc.line->length && lc.line->text[c] != '\0'; ++c, x += font->width) {
    auto ch = static_cast<unsigned char>(lc.line->text[c]);
    if (x >= lc.span.from && x + font->width <= lc.span.to)
      draw_glyph_ink(ch, x, lc.bottom, font, lc.foreground);
    else
      draw_glyph(ch, x, lc.bottom, font, lc.foreground, lc.background, lc.source);
  }
}

void draw_line(const line_cells &lc) {
  const glyph_span *rows = glyph_ink_rows(lc.line->font);
  switch (rows != nullptr ? lc.line->font->width : 0) {
    case 6:
      draw_cells<6>(lc, rows);
      break;
    case 8:
      draw_cells<8>(lc, rows);
      break;
    case 12:
      draw_cells<12>(lc, rows);
      break;
    default:
      draw_cells_any(lc);
      break;
  }
}

// plain: every line centred and drawn with the area's colours. `only`: -1
// for the whole list over the repainted area; else that line alone, its rows
// repainted first, over an area that holds the list as drawn before (false
// and nothing drawn when its rows leave the area).
bool draw_list(const text_line *lines, window *area, bool plain, int only) {
  if (only < 0) clear_window(area);
  int n = line_list_length(lines);
  int sum = 0;
  for (int k = 0; k < n; ++k) sum += lines[k].font->height;
  int margin = (area->height - sum) / 3;
  int top = area->y_last - margin;
  const window *source = area->own_pixels != 0 ? area : get_root();
  for (int k = 0; k < n; ++k) {
    const text_line &line = lines[k];
    const font_info *font = line.font;
    int bottom = top - font->height + 1;
    top = bottom - 1;
    if (only >= 0 && k != only) continue;
    if (only >= 0) {
      // The line's rows alone, inside the area and the screen: no other
      // line, band or bar reaches them.
      int line_top = bottom + font->height - 1;
      window rows;
      if (bottom < area->y || line_top > area->y_last || bottom < 0 || line_top >= SCREEN_HEIGHT ||
          area->own_pixels != 0 ||
          !make_area(&rows, area->x, bottom, area->width, font->height, area->background, area->foreground, area->label))
        return false;
      clear_window(&rows);
    }
    int x = (!plain && line.align_left == 1) ? 0 : area->x + (area->width - line.length * font->width) / 2;
    bool reverse = !plain && line.attr == 1;
    // A cell's colours: black and white for reverse video, otherwise the
    // area's own (a transparent background shows the picture beneath).
    colour background = reverse ? BLACK : area->background;
    colour foreground = reverse ? WHITE : area->foreground;
    draw_line(line_cells{&line, x, bottom, foreground, background, source,
                         cleared_columns(area, source, bottom, font, background)});
  }
  return only < n;
}

}  // namespace

void font2window(unsigned char c, window *cell, const window *source, const font_info *font) {
  if (cell->pixels == nullptr) return;
  uint8_t ink[3], fill[3];
  colour_to_panel(ink, cell->foreground);
  colour_to_panel(fill, cell->background);
  for (int i = 0; i < font->height; ++i)
    for (int j = 0; j < font->width; ++j) {
      const uint8_t *pixel;
      if (glyph_bit(font, c, i, j))
        pixel = ink;
      else if (cell->background != COLOUR_NONE)
        pixel = fill;
      else
        pixel = source_pixel(source, cell->x + j, cell->y_last - i);
      memcpy(cell->pixels + 3 * (static_cast<size_t>(i) * font->width + j), pixel, 3);
    }
}

void draw_lines(const text_line *lines, window *area) { draw_list(lines, area, false, -1); }

bool draw_line_again(const text_line *lines, window *area, int index) {
  return index >= 0 && draw_list(lines, area, false, index);
}

void draw_lines_in_window(const text_line *lines, window *area) { draw_list(lines, area, true, -1); }

int line_list_length(const text_line *lines) {
  int n = 0;
  while (n < LINE_LIST && lines[n].length > 0) ++n;
  return n;
}

void clear_lines(text_line *lines) { memset(lines, 0, sizeof(text_line) * LINE_LIST); }
