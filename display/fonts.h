// The three bitmap fonts of the display.
#pragma once

#include <cstdint>

struct font_info {
  const char *name;              // the font's name
  int32_t width;                 // glyph width in pixels
  int32_t height;                // glyph height, also the line height
  const unsigned char *bitmap;   // 256 glyphs, rows top first, MSB leftmost
};

extern const font_info font_vga_6x11;   // "ProFont6x11"
extern const font_info font_sun_8x16;   // "SUN8x16"
extern const font_info font_sun_12x22;  // "SUN12x22"

extern const font_info *const small_font;
extern const font_info *const middle_font;
extern const font_info *const large_font;

// Whether pixel (row, column) of glyph `c` is set; bits beyond the width,
// which some glyphs carry, are not looked at.
inline bool glyph_bit(const font_info *font, unsigned char c, int row, int column) {
  int bytes_per_row = (font->width + 7) / 8;
  const unsigned char *line = font->bitmap + (static_cast<int>(c) * font->height + row) * bytes_per_row;
  return (line[column / 8] >> (7 - column % 8)) & 1;
}
