// The title bar: the title picture with "Extension <number>" on it.
#pragma once

// Reloads the title picture and draws the extension number over it; does not
// send the frame.
void uisvr_load_title();
