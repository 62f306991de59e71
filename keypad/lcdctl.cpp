#include "keypad/lcdctl.h"

void menu_scrolling(void *) {}
