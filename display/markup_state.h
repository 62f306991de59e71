// The markup code's state, set from outside for tests and fuzzing. Not used
// by the server.
#pragma once

// Sets `notify_height` (display/markup.h) as a band of that height would.
void set_notify_height(int height);
