#include "keypad/textentry.h"

void char_input(void *) {}
