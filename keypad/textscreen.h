// The 7 x 26 text screen: a character mirror of a connection's text, and the
// counting of its lines.
#pragma once

// Number of lines of `text`.
int line_count(const char *text);

// 1 when `text` holds a line break, else 0.
int detect_if_have_menu_choice(const char *text);
