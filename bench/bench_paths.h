// The measured paths as plain functions, one run each: the benchmarks time
// them, the instruction driver runs them under callgrind. Each path's
// set-up is untimed and separate, so that callgrind counts only the path
// itself.
#pragma once

namespace bench {

void worked_example();          // untimed: the foreground on the worked example, "2001" typed
void refresh_prepare();         // untimed: that, and no volume box
void refresh_worked_example();  // one full redraw of that screen
void key_press_prepare();       // untimed: the screen with "200" typed drawn in full, the digit '1' waiting
void key_press();               // the keypad callback taking that digit
void text_screen_prepare();     // untimed: the foreground on 7 lines of 26 characters and a band
void text_screen();             // one full redraw of that screen
void menu_prepare();            // untimed: the worked example drawn, whose band the menu keeps
void menu();                    // a menu of 7 lines drawn and sent
void volume_box_prepare();      // untimed: the worked example with the volume shown
void volume_box();              // one full redraw of it, the volume box over the screen
void volume_box_done();         // untimed: the volume no longer shown
void t_command_prepare();       // untimed: a 'T' frame written into the client's socket
void t_command();               // the connection's callback: the frame read, parsed, drawn, sent

// The foreground connection on a screen: `mode`, `text`, and `input` typed
// (null: no input line).
void show_screen(int mode, const char *text, const char *input);

extern const char *const kTextScreen;  // the text screen's markup
extern const char *const kMenuText;    // the menu's lines
extern const char *const kTCommandText;  // the 'T' command's payload

// Each measured path as the drivers run it: its runs and its floor's runs
// are each preceded by `prepare` and the checks' set-up (bench/checks.h).
struct Path {
  const char *name;       // as ./run bench-instructions prints it
  const char *function;   // the path's function in namespace bench
  const char *floor_function;  // its floor's
  int floor;              // its floor (bench/floors.h FloorPath)
  void (*prepare)();      // untimed, before each run of the path; may be null
  void (*run)();          // the path
  void (*floor_prepare)();  // untimed, before each run of the floor; may be null
  void (*floor_run)();    // the floor
  const char *golden;     // tests/golden/NAME.png that its frame must be; null: the floor's own frame
  bool redraws_all;       // the path draws every pixel, whatever the frame buffer held before
};

extern const Path kPaths[];
extern const int kPathCount;

}  // namespace bench
