#include "power/oled.h"

void oled_timer_init() {}
