// Key maps: keymap_parse on any text.
//
// Input: the map's text. A map that parses maps only press codes (0x01 to
// 0x7f); one that does not names a line of the text and says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/keymap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  static key_map map;
  int line = 0;
  char why[96];
  memset(why, 0x55, sizeof(why));
  if (keymap_parse(text, &map, &line, why, sizeof(why)) == 0) {
    for (uint8_t press : map.press)
      if (press > 0x7f) abort();
    return 0;
  }
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (line < 1 || static_cast<size_t>(line) > lines) abort();
  if (memchr(why, 0, sizeof(why)) == nullptr || why[0] == '\0') abort();
  return 0;
}
