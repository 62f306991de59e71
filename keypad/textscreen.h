// The 7 x 26 text screen: a character mirror of a connection's text, kept for
// the diagnostic output, and the counting of the text's lines.
//
// A display row takes at most 26 characters; a line break ends it early and
// belongs to it, and so does a line break right after 26 characters.
#pragma once

#include <cstddef>

#include "core/uisvr.h"

// Lines of `text`: each line break counts one, and so does each run of 27
// characters without one.
int line_count(const char *text);

// 1 when `text` holds a line break, else 0.
int detect_if_have_menu_choice(const char *text);

// Line breaks among the first `len` characters of `text`.
int menu_choice(const char *text, int len, const char *screen);

// 1 when text remains after seven display rows starting at `pos`.
int can_line_down(const char *text, int pos);

// can_line_down of a text `len` characters long: it costs the seven rows,
// not the length of the text.
int can_line_down_at(const char *text, size_t len, int pos);

// Fills the screen with spaces.
void SCR_clean(char *screen);

// Lays the text from `pos` out on the screen, row by row.
void SCR_writebuf(const char *text, int pos, char *screen);

// The two halves of SCR_writebuf, for a run of view steps on a text measured
// once: the trace line, and the layout of a text `len` characters long,
// which costs the screen, not the length of the text.
void SCR_trace_write(const char *text, int pos);
void SCR_layout(const char *text, size_t len, int pos, char *screen);

// Prints the screen's rows and copies it into the server context.
void SCR_printscr(uisvr_ctx *ctx, const char *screen);
