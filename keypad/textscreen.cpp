#include "keypad/textscreen.h"

int line_count(const char *) { return 0; }

int detect_if_have_menu_choice(const char *) { return 0; }
