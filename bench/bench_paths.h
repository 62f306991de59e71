// The measured screen paths as plain functions, one run each: the
// benchmarks time them, the instruction driver runs them under callgrind.
// Each path's set-up is untimed and separate, so that callgrind counts only
// the path itself.
#pragma once

namespace bench {

void worked_example();          // the foreground on the worked example, "2001" typed
void refresh_worked_example();  // one full redraw of that screen
void key_press_prepare();       // untimed: the typed text emptied, a digit waiting
void key_press();               // the keypad callback taking that digit
void text_screen_prepare();     // untimed: the foreground on 7 lines of 26 characters and a band
void text_screen();             // one full redraw of that screen
void menu_prepare();            // untimed: the worked example drawn, whose band the menu keeps
void menu();                    // a menu of 7 lines drawn and sent
void volume_box_prepare();      // untimed: the worked example with the volume shown
void volume_box();              // one full redraw of it, the volume box over the screen
void volume_box_done();         // untimed: the volume no longer shown

// The foreground connection on a screen: `mode`, `text`, and `input` typed
// (null: no input line).
void show_screen(int mode, const char *text, const char *input);

extern const char *const kTextScreen;  // the text screen's markup
extern const char *const kMenuText;    // the menu's lines

}  // namespace bench
