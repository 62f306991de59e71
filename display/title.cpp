#include "display/title.h"

#include <cstdio>
#include <cstring>

#include "display/ac_window.h"
#include "display/bmp.h"
#include "display/text_lines.h"
#include "runtime/runtime.h"

void uisvr_load_title() {
  const char *number = getsyscfg("SIP_LOCAL_PHONE_NUM");
  window *title_window = get_title_window();
  load_image_to_window("/usr/etc/icon/title.bmp", title_window);
  if (number == nullptr || number[0] == '\0' || title_window == nullptr) return;
  text_line list[2] = {};
  // A number too long for the line is cut at its last character.
  snprintf(list[0].text, sizeof(list[0].text), "Extension %s", number);
  list[0].length = static_cast<int32_t>(strlen(list[0].text));
  list[0].font = middle_font;
  draw_lines_in_window(list, title_window);
}
