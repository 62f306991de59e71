// The floors of the measured paths: each path's frame made by the least
// work, with the same panel requests the path makes (get_board()) and the
// same block copies the display uses (copy_rows: eight rows at a time).
//
// A frame's floor copies its background rows, prepared once, and writes
// its ink pixels, prepared once as a list. The background is the same
// screen drawn with every character of its text blanked (a row of the
// root picture there is that picture's row). Where a path changes only part
// of the frame it finds (the key press, the menu), its floor touches only
// the rows that change.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

enum FloorPath {
  FLOOR_REFRESH,
  FLOOR_KEY_PRESS,
  FLOOR_TEXT_SCREEN,
  FLOOR_MENU,
  FLOOR_VOLUME_BOX,
  FLOOR_T_COMMAND,
  FLOOR_PATHS,
  FLOOR_ROWS = -1,  // floor_rows
};

// Untimed, once: draws every path's frame, the screen before it and the
// same screen with its text blanked, and derives from them the background
// rows and the ink pixels.
void floors_prepare();

// The worked example's frame copied whole as rows and written: what any
// full frame costs before a pixel of it is drawn.
void floor_rows();
void floor_refresh_worked_example();
void floor_key_press_prepare();  // untimed: the frame buffer holds the screen before the key
void floor_key_press();
void floor_text_screen();
void floor_menu_prepare();  // untimed: the frame buffer holds the screen before the menu
void floor_menu();
void floor_volume_box();
void floor_t_command_prepare();  // untimed: the 'T' frame written into the client's socket
void floor_t_command();

// The frame that `path`'s floor makes, byte for byte (FLOOR_ROWS: the
// worked example's); empty before floors_prepare.
const std::vector<uint8_t> &floor_frame(int path);

// The ink pixels and the rows copied of `path`'s floor.
int floor_ink_pixels(int path);
int floor_rows_copied(int path);

}  // namespace bench
