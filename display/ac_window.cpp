/*
 * Creates the panel's long-lived windows at start-up and composes the frames shown afterwards. A
 * refresh draws the foreground connection's screen, lays the volume box over it while a level is
 * set, and then sends the frame. The window pointers and the level are shared by these steps, so
 * ac_windows_init comes before any drawing.
 */
#include "display/ac_window.h"

#include <cstdlib>
#include <cstring>

#include "display/bmp.h"
#include "display/box_cache.h"
#include "display/markup.h"
#include "display/screen_memo.h"
#include "display/title.h"
#include "display/window.h"

namespace {

int show_vol_state = -1;             // the volume level every refresh shows; negative: none
window *title_window = nullptr;      // the title bar
window *mute_window = nullptr;       // mute icon in the title bar
window *vol_window = nullptr;        // the volume box
window *pending_window = nullptr;    // call icon in the title bar

constexpr colour VOL_BOX = 0x654321;
constexpr colour VOL_ON = 0xff0000;
constexpr colour VOL_OFF = 0x00ff00;

}  // namespace

int get_show_vol_state() { return show_vol_state; }

void set_show_vol_state(int state) { show_vol_state = state; }

window *get_title_window() { return title_window; }

window *get_mute_window() { return mute_window; }

window *get_pending_window() { return pending_window; }

window *get_vol_window() { return vol_window; }

void ac_windows_init() {
  int oled_fd = open_oled();
  if (oled_fd < 0) exit(1);
  set_oled_default(oled_fd);
  window *root = create_window(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, COLOUR_NONE, COLOUR_NONE, nullptr, "root", 0, 0);
  set_root(root);
  // Made before the two icons, which take it as their parent.
  title_window = create_window(0, TITLE_BOTTOM, SCREEN_WIDTH, SCREEN_HEIGHT - TITLE_BOTTOM, COLOUR_NONE, 0, nullptr,
                               "title", 0, 1);
  mute_window = create_window(144, 112, 16, 16, COLOUR_NONE, COLOUR_NONE, title_window, "mute", 0, 0);
  vol_window = create_window(44, 48, 72, 18, VOL_BOX, COLOUR_NONE, root, "vol", 0, 0);
  pending_window = create_window(128, 112, 16, 16, COLOUR_NONE, COLOUR_NONE, title_window, "pending", 0, 0);
  load_image_to_window("/usr/etc/icon/startup.bmp", root);
  sync_fb();
}

void show_vol_icon(int level) {
  unsigned char bars_on = static_cast<unsigned char>(level);
  // A kept copy for the same level replaces all the drawing below.
  if (copy_kept_box(vol_window, bars_on)) return;
  show_window(vol_window);
  // Rows count upwards, so the bars' top row is 49 + 16 - 1 = 64, within the box's rows 48 to 65.
  constexpr int BAR_WIDTH = 12, BAR_HEIGHT = 16, BAR_TOP = 49 + BAR_HEIGHT - 1;  // five bars, bottom row 49
  uint8_t on[3 * BAR_WIDTH], off[3 * BAR_WIDTH];
  for (int k = 0; k < BAR_WIDTH; ++k) {
    colour_to_panel(on + 3 * k, VOL_ON);
    colour_to_panel(off + 3 * k, VOL_OFF);
  }
  uint8_t *row = fb_row(BAR_TOP);
  // Bars start at x = 46, 60, 74, 88 and 102; level 3 paints the first three red and the last two
  // green, and any level above 5 paints all five red.
  for (int r = 0; r < BAR_HEIGHT; ++r, row += 3 * SCREEN_WIDTH)
    for (int i = 1; i <= 5; ++i) memcpy(row + 3 * (46 + 14 * (i - 1)), i <= bars_on ? on : off, sizeof(on));
  // Copies the rows out of the frame, so the bars must already be drawn.
  keep_box(vol_window, bars_on);
}

void oled_refresh(uisvr_ctx *ctx) {
  uiconn_rec *conn = ctx->fg_conn;
  // With no connection no text is drawn, but the volume box and the send still follow.
  bool input_only = conn != nullptr && redraw_only_input(conn);
  if (conn != nullptr && !input_only) show_string(conn->text, conn->input, mode_is_full_screen(conn->mode) ? 1 : 0);
  if (show_vol_state >= 0) log_text(STDERR_FILENO, "oled_refresh(): show vol icon\n");
  // Drawn after the text so that the box stays on top; only the low byte counts, so 256 shows no
  // red bar.
  if (show_vol_state >= 0) show_vol_icon(show_vol_state & 0xff);
  SYNC_FB_TRACE("ac_window", "oled_refresh");
  sync_fb();
  remember_screen(conn);
}

void uisvr_update_screen(uisvr_ctx *ctx) { oled_refresh(ctx); }
