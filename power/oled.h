// Panel power: the dim and off steps after inactivity, the panel lock.
#pragma once

// Creates the power countdown and lights the panel; once, at start-up.
void oled_timer_init();
