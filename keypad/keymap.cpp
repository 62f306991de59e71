#include "keypad/keymap.h"

int keycode_vantoli(uisvr_ctx *, int) { return 0; }

void fcn_pressed_timeout(void *) {}
