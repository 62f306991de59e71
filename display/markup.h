// The screen markup and the layout of a screen.
//
// A screen text is read line by line. "disp" and "notify" at the start of a
// line open the display and the notification section; "<i" and a digit name
// the display line that receives the input; any other line is a text line
// whose first two characters are a prefix ("<L", "<M", "<S" by convention).
// The notification band runs along the bottom in the small font; the display
// area above it chooses each line's font by its length.
#pragma once

extern int notify_height;  // height of the notification band drawn last

// Parses `text` into the line lists, appends `input` to the line the
// directive names, and draws the notification band and the display area
// (the full-screen form, without the title bar, when `full_screen`). Does
// not send the frame.
void show_string(const char *text, const char *input, int full_screen);

// Draws line_notify as the band at the bottom.
void draw_notify_window();

// Draws line_disp into the display area, with the title bar unless
// `full_screen`.
void draw_disp_window(int full_screen);

// Draws a menu: the lines of `text` (and `input` as a last line), each with
// optional prefixes "<Z" (column 0), "<R" (reverse), "<F"; sends the frame.
void show_menu(const char *text, const char *input);
