// The floors of the screen paths: each path's frame drawn by the least work.
// floor_rows: the frame copied as 128 rows of 480 bytes into the shadow frame
// buffer, then written to the panel. Each other floor is a path's minimal
// composition: its background rows copied from prepared rows (the panel copy
// of the root picture where a row shows it, else the row as the path paints
// it under its text), its ink pixels written, the frame written.
#pragma once

namespace bench {

enum FloorPath { FLOOR_REFRESH, FLOOR_KEY_PRESS, FLOOR_TEXT_SCREEN, FLOOR_MENU, FLOOR_VOLUME_BOX, FLOOR_PATHS };

// Untimed, once: draws every path's frame and the same screen with its text
// blanked, and derives from the two the background rows and the ink pixels.
void floors_prepare();

void floor_rows();
void floor_refresh_worked_example();
void floor_key_press();
void floor_text_screen();
void floor_menu();
void floor_volume_box();

// Whether the shadow frame now equals the frame of `path` (-1: the frame
// that floor_rows copies, the worked example's) byte for byte.
bool floor_frame_matches(int path);

// The ink pixels of `path`'s floor (-1: floor_rows, none).
int floor_ink_pixels(int path);

// The name of `path` for messages (-1: floor_rows).
const char *floor_path_name(int path);

}  // namespace bench
