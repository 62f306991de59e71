#include "display/ac_window.h"

void ac_windows_init() {}

void oled_refresh(uisvr_ctx *) {}

void uisvr_update_screen(uisvr_ctx *ctx) { oled_refresh(ctx); }
