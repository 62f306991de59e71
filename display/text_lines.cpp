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

// For each font, the ink of every glyph as the offsets of its set pixels in
// the frame from the cell's top-left pixel, found on first use: a glyph is
// drawn as a store at each offset, with no test of the bits that are clear.
// The tables live as long as the process, with no destructor: a static
// object's destructor is registered through the C++ library on ARM.
struct glyph_ink {
  const font_info *font;
  uint32_t *first;    // 257 entries: glyph c's offsets run from first[c] to first[c + 1]
  uint16_t *offsets;  // into the same block as `first`
};

struct glyph_ink_tables {
  glyph_ink fonts[3] = {};
};

glyph_ink_tables ink_tables;

bool make_glyph_ink(const font_info *font, glyph_ink *ink) {
  size_t count = 0;
  for (int c = 0; c < 256; ++c)
    for (int i = 0; i < font->height; ++i)
      for (int j = 0; j < font->width; ++j) count += glyph_bit(font, static_cast<unsigned char>(c), i, j) ? 1 : 0;
  auto *block = static_cast<uint32_t *>(malloc(257 * sizeof(uint32_t) + count * sizeof(uint16_t)));
  if (block == nullptr) return false;
  ink->first = block;
  ink->offsets = reinterpret_cast<uint16_t *>(block + 257);
  uint32_t n = 0;
  for (int c = 0; c < 256; ++c) {
    ink->first[c] = n;
    for (int i = 0; i < font->height; ++i)
      for (int j = 0; j < font->width; ++j)
        if (glyph_bit(font, static_cast<unsigned char>(c), i, j)) ink->offsets[n++] = static_cast<uint16_t>(ROW_BYTES * i + 3 * j);
  }
  ink->first[256] = n;
  ink->font = font;
  return true;
}

// The ink table of `font`, or null (a cell's offsets would not fit 16 bits,
// or no memory): its glyphs are then drawn a bit at a time.
const glyph_ink *glyph_ink_of(const font_info *font) {
  static const glyph_ink *last = nullptr;  // the table looked up last
  if (last != nullptr && last->font == font) return last;
  if (font->width > 16 || static_cast<size_t>(font->height) * ROW_BYTES > 65536) return nullptr;
  for (glyph_ink &t : ink_tables.fonts) {
    if (t.font != font) {
      if (t.font != nullptr) continue;
      if (!make_glyph_ink(font, &t)) return nullptr;
    }
    last = &t;
    return last;
  }
  return nullptr;
}

// The ink of glyph `c` into the frame with the cell's top-left pixel at `top`.
inline void ink_glyph(const glyph_ink *ink, unsigned char c, uint8_t *top, uint16_t rg, uint8_t b) {
  const uint16_t *at = ink->offsets + ink->first[c];
  const uint16_t *end = ink->offsets + ink->first[c + 1];
#pragma GCC unroll 4
  for (; at < end; ++at) {
    uint8_t *q = top + *at;
    memcpy(q, &rg, 2);
    q[2] = b;
  }
}

// A glyph's ink a set bit at a time, for a font without a table.
void ink_glyph_bits(unsigned char c, const font_info *font, uint8_t *top, uint16_t rg, uint8_t b) {
  for (int i = 0; i < font->height; ++i)
    for (int j = 0; j < font->width; ++j)
      if (glyph_bit(font, c, i, j)) {
        uint8_t *q = top + ROW_BYTES * i + 3 * j;
        memcpy(q, &rg, 2);
        q[2] = b;
      }
}

// Draws only the set bits of one character, for a cell on the screen over
// pixels that already hold its background.
void draw_glyph_ink(unsigned char c, int x, int bottom, const font_info *font, colour foreground) {
  uint8_t ink[3];
  colour_to_panel(ink, foreground);
  uint16_t rg;
  memcpy(&rg, ink, 2);
  uint8_t *top = fb_row(bottom + font->height - 1) + 3 * x;
  if (const glyph_ink *table = glyph_ink_of(font))
    ink_glyph(table, c, top, rg, ink[2]);
  else
    ink_glyph_bits(c, font, top, rg, ink[2]);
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

// A line's cells: those over their cleared background as ink alone, the
// rest whole.
void draw_line(const line_cells &lc) {
  const font_info *font = lc.line->font;
  // Held in locals: the stores into the frame could alias the records.
  const char *text = lc.line->text;
  const int length = lc.line->length, width = font->width;
  int from = lc.span.from, to = lc.span.to;
  if (from >= to && lc.background != COLOUR_NONE && on_screen(0, lc.bottom, font)) {
    // Cells of one colour not yet painted (reverse video): the run of those
    // wholly on the screen painted at once, as each would paint itself;
    // then only their ink.
    int count = static_cast<int>(strnlen(text, static_cast<size_t>(length > 0 ? length : 0)));
    int first = lc.x >= 0 ? 0 : (-lc.x + width - 1) / width;
    int end = first;
    while (end < count && lc.x + (end + 1) * width <= SCREEN_WIDTH) ++end;
    if (first < end) {
      from = lc.x + first * width;
      to = lc.x + end * width;
      fill_rect(from, lc.bottom, to - from, font->height, lc.background);
    }
  }
  const glyph_ink *table = from < to ? glyph_ink_of(font) : nullptr;
  uint8_t ink[3];
  colour_to_panel(ink, lc.foreground);
  uint16_t rg;
  memcpy(&rg, ink, 2);
  uint8_t *top = table != nullptr ? fb_row(lc.bottom + font->height - 1) : nullptr;
  int x = lc.x;
  for (int c = 0; c < length && text[c] != '\0'; ++c, x += width) {
    auto ch = static_cast<unsigned char>(text[c]);
    if (x < from || x + width > to)
      draw_glyph(ch, x, lc.bottom, font, lc.foreground, lc.background, lc.source);
    else if (table != nullptr)
      ink_glyph(table, ch, top + 3 * x, rg, ink[2]);
    else
      draw_glyph_ink(ch, x, lc.bottom, font, lc.foreground);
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
