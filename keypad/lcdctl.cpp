#include "keypad/lcdctl.h"

int menu_line_no = 0;

int line_down(uiconn_rec *) { return 0; }

void set_cursor(uisvr_ctx *, int) {}

void menu_scrolling(void *) {}
