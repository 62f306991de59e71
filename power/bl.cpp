#include "power/bl.h"

void turn_on_backlight(uisvr_ctx *) {}

void turn_off_backlight(void *) {}
