#include "display/screen_memo.h"

#include <cstdlib>
#include <cstring>

#include "display/ac_window.h"
#include "display/markup.h"
#include "display/window.h"

namespace {

// The last refresh's inputs besides the input line. The title bar is not
// among them: a refresh of the input line alone does not read it again, the
// next full refresh does.
struct drawn_screen {
  const uiconn_rec *conn;  // null: nothing kept
  int mode, vol_state, notify_height;
  uint32_t reached;  // fb_reached() after the frame
  char *text;        // a copy of the connection's text (malloc'd)
};

drawn_screen drawn{};
bool input_changed = false;  // set by uisvr_update_input for its refresh

}  // namespace

void remember_screen(const uiconn_rec *conn) {
  const char *text = conn != nullptr ? conn->text : nullptr;
  if (text == nullptr || drawn.text == nullptr || strcmp(drawn.text, text) != 0) {
    free(drawn.text);
    drawn.text = text != nullptr ? strdup(text) : nullptr;
  }
  drawn.conn = drawn.text != nullptr ? conn : nullptr;
  drawn.mode = conn != nullptr ? conn->mode : 0;
  drawn.vol_state = get_show_vol_state();
  drawn.notify_height = get_notify_height();
  drawn.reached = fb_reached();
}

bool redraw_only_input(const uiconn_rec *conn) {
  if (!input_changed || drawn.conn != conn || conn->text == nullptr || drawn.mode != conn->mode ||
      drawn.vol_state != get_show_vol_state() || drawn.notify_height != get_notify_height() ||
      drawn.reached != fb_reached() || strcmp(drawn.text, conn->text) != 0)
    return false;
  return redraw_input_line(conn->input, mode_is_full_screen(conn->mode) ? 1 : 0);
}

void uisvr_update_input(uisvr_ctx *ctx) {
  input_changed = true;
  oled_refresh(ctx);
  input_changed = false;
}
