// Menu cursor and text view steps.
#pragma once

// Callback of scroll_timer: one step of menu auto-repeat.
void menu_scrolling(void *ctx);
