// Laid-out text lines and their drawing into area windows.
#pragma once

#include <cstdint>

#include "display/fonts.h"
#include "display/window.h"

constexpr int LINE_TEXT = 64;   // characters of a line, with its terminator
constexpr int LINE_LIST = 8;    // entries of a list: at most seven lines and the end mark
constexpr int LINE_MAX_LINES = LINE_LIST - 1;
constexpr int LINE_MAX_CHARS = LINE_TEXT - 1;

struct text_line {
  int32_t length;          // characters in `text`; 0 ends the list
  int32_t align_left;      // 1: starts at screen column 0; otherwise centred
  int32_t attr;            // 1: reverse video, white on black cells; 0, 2: plain
  const font_info *font;   // the line's font
  char text[LINE_TEXT];    // the characters, terminated
};

// Fills glyph cell `cell` (a window of the font's size) with character `c`:
// set bits take the cell's foreground, the rest its background or, when that
// is COLOUR_NONE, the pixel of `source` at the same screen position.
void font2window(unsigned char c, window *cell, const window *source, const font_info *font);

// Repaints `area` from its background and draws the list into it: a third of
// the free height above the first line, the lines stacked, each centred or
// at column 0, reverse lines on black cells.
void draw_lines(const text_line *lines, window *area);

// The same, with every line centred and plain, characters over the area's
// own picture.
void draw_lines_in_window(const text_line *lines, window *area);

// Draws line `index` of a list again into `area`, which holds the list as
// draw_lines drew it, every line's font as it was then (the line's text may
// differ): the line's rows repainted from the area's background, then its
// characters; the same frame bytes as draw_lines would give. False, with nothing drawn, when that line is not
// drawn or its rows do not lie wholly inside the area and the screen.
bool draw_line_again(const text_line *lines, window *area, int index);

// Lines of a list as it is drawn: up to its first empty entry.
int line_list_length(const text_line *lines);

// Empties a list.
void clear_lines(text_line *lines);
