// Menu texts with an input line: show_menu on the initialised display, which
// also sends the frame.
//
// Input: one byte of choices, then the menu text up to a zero byte, then the
// input line.
//   bit 0     an input line is given (otherwise null)
//   bits 1-3  the band an earlier screen left (0: none, else 1 to 7 lines)
//
// After each call the menu lines must be well formed, each in the small font.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/markup.h"
#include "display/markup_state.h"
#include "display/text_lines.h"
#include "fuzz/display_root.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  if (fuzz::runs_inputs(*argc, *argv)) fuzz::display_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::display_root();
  fuzz::Input in(data, size);
  uint8_t choice = in.byte();
  fuzz::CString text(in.until_zero());
  fuzz::CString input(in.rest());
  set_notify_height(fuzz::band_height(choice >> 1));

  show_menu(text.get(), (choice & 1) != 0 ? input.get() : nullptr);

  const text_line *lines = get_menu_line();
  fuzz::check_lines(lines);
  for (int k = 0; k < LINE_LIST; ++k) FUZZ_CHECK(lines[k].length == 0 || lines[k].font == small_font);
  return 0;
}
