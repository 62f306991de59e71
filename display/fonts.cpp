/*
 * Pairs each glyph table with the cell size by which glyph_bit indexes it, so both must change
 * together.
 */
#include "display/fonts.h"

// The glyph tables, generated into fonts_data.cpp.
extern const unsigned char fontdata_6x11[];
extern const unsigned char fontdata_sun8x16[];
extern const unsigned char fontdata_sun12x22[];

const font_info font_vga_6x11 = {"ProFont6x11", 6, 11, fontdata_6x11};
const font_info font_sun_8x16 = {"SUN8x16", 8, 16, fontdata_sun8x16};
// Width 12 rounds up to 2 bytes a row, so a glyph takes 44.
const font_info font_sun_12x22 = {"SUN12x22", 12, 22, fontdata_sun12x22};

const font_info *const small_font = &font_vga_6x11;
const font_info *const middle_font = &font_sun_8x16;
const font_info *const large_font = &font_sun_12x22;
