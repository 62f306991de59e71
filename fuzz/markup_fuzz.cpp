// Screen markup with an input line: show_string on the initialised display.
//
// Input: one byte of choices, then the screen text up to a zero byte, then
// the input line.
//   bit 0     full screen (no title bar)
//   bit 1     an input line is given (otherwise null)
//   bits 2-4  the band an earlier screen left (0: none, else 1 to 7 lines)
//
// After each call the three line lists must be well formed: every entry
// terminated within its text, its length that of its text.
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
  set_notify_height(fuzz::band_height(choice >> 2));

  show_string(text.get(), (choice & 2) != 0 ? input.get() : nullptr, choice & 1);

  fuzz::check_lines(get_line_disp());
  fuzz::check_lines(get_line_notify());
  FUZZ_CHECK(get_notify_height() >= 0 && get_notify_height() <= SCREEN_HEIGHT);
  return 0;
}
