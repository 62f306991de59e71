// The measured screen paths as plain functions, one run each: the
// benchmarks time them, the instruction driver runs them under callgrind.
#pragma once

namespace bench {

void worked_example();          // the foreground on the worked example, "2001" typed
void floor_frame();             // a screen of pixels converted, the frame written
void refresh_worked_example();  // one full redraw of that screen
void key_press_prepare();       // untimed: the typed text emptied, a digit waiting
void key_press();               // the keypad callback taking that digit

}  // namespace bench
