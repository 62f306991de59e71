// The screen markup and the layout of a screen.
//
// A screen text is read line by line. "disp" and "notify" at the start of a
// line open the display and the notification section; "<i" and a digit name
// the display line that receives the input; any other line is a text line
// whose first two characters are a prefix ("<L", "<M", "<S" by convention).
// The notification band runs along the bottom in the small font; the display
// area above it chooses each line's font by its length.
#pragma once

struct text_line;  // display/text_lines.h

// `notify_height`: the height of the notification band drawn last (0 before
// the first); the display and menu areas start above it.
int get_notify_height();

// The line lists this file fills and draws, `line_notify` (the notification
// band), `line_disp` (the display area) and `menu_line` (a menu), each
// LINE_LIST entries, read-only (null when the memory for them could not be
// taken at start).
const text_line *get_line_notify();
const text_line *get_line_disp();
const text_line *get_menu_line();

// Parses `text` into the line lists, appends `input` to the line the
// directive names, and draws the notification band and the display area
// (the full-screen form, without the title bar, when `full_screen`). Does
// not send the frame.
void show_string(const char *text, const char *input, int full_screen);

// Draws the input line of the screen that show_string drew last again, with
// `input` in place of the input it had, over the frame as that screen left
// it; the same frame bytes as show_string with the new input. False, with
// nothing drawn and the lists as they were, when the line cannot be drawn
// alone: show_string drew no input line, the form differs, or the line's
// font or the list's length would change.
bool redraw_input_line(const char *input, int full_screen);

// Draws line_notify as the band at the bottom.
void draw_notify_window();

// Draws line_disp into the display area, with the title bar unless
// `full_screen`.
void draw_disp_window(int full_screen);

// Draws a menu: the lines of `text` (and `input` as a last line), each with
// optional prefixes "<Z" (column 0), "<R" (reverse), "<F"; sends the frame.
void show_menu(const char *text, const char *input);
