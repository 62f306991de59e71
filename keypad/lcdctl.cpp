#include "keypad/lcdctl.h"

#include <cstring>

#include "display/ac_window.h"
#include "keypad/textscreen.h"
#include "power/bl.h"
#include "core/log.h"

namespace {

// The source module of the cursor trace (a fixed text).
constexpr const char *MODULE = "lcdctl";

int menu_line_no = 0;  // the selected menu line as the scroll keys count it
int scroll_dir = 0;    // direction of the auto-repeat: 1 up, 0 down

constexpr int TOP_SIX_ROWS = 155;  // cursor_pos of the sixth row's last cell

// Characters of the display row that starts at `pos`: at most 26, ending
// after a line break; a line break right after 26 characters belongs to it.
int display_row_length(const char *text, size_t len, size_t pos) {
  int k = 0;
  while (k < SCREEN_COLS && pos + k < len) {
    char c = text[pos + k++];
    if (c == '\n') return k;
  }
  if (k == SCREEN_COLS && pos + k < len && text[pos + k] == '\n') ++k;
  return k;
}

// A text being stepped through, measured once for a whole run of steps so
// that each step costs a few display rows, not the length of the text.
struct step_text {
  const char *text;
  size_t len;
  int lines;
};

step_text measure(const char *text) { return {text, strlen(text), line_count(text)}; }

// One step of the cursor down (see line_down); `moved` is set when the view's
// top moved and the screen needs laying out again.
int step_down(uiconn_rec *conn, const step_text &t, bool *moved) {
  const char *text = t.text;
  size_t len = t.len;
  size_t s = static_cast<size_t>(conn->cursor_off);
  bool found = false;
  for (size_t i = 0; i <= static_cast<size_t>(SCREEN_COLS) && s + i < len; ++i)
    if (text[s + i] == '\n') {
      conn->cursor_off = static_cast<int>(s + i + 1);
      found = true;
      break;
    }
  if (!found && s + SCREEN_COLS + 1 < len) conn->cursor_off = static_cast<int>(s + SCREEN_COLS + 2);

  int old = conn->cursor_pos;
  if (old < t.lines * SCREEN_COLS) conn->cursor_pos = old + SCREEN_COLS;
  if (old <= TOP_SIX_ROWS) return 1;
  if (!can_line_down_at(text, len, conn->scroll_pos)) return 0;
  conn->scroll_pos += display_row_length(text, len, static_cast<size_t>(conn->scroll_pos));
  *moved = true;
  return 0;
}

// One step of the cursor up (see line_up); `moved` as for step_down.
void step_up(uiconn_rec *conn, const step_text &t, bool *moved) {
  const char *text = t.text;
  if (conn->cursor_pos > SCREEN_COLS) {
    int old = conn->cursor_off, found = 0;
    for (int i = old - 1; i >= 0; --i)
      if (text[i] == '\n') {
        found = i;
        break;
      }
    if (old - found > SCREEN_COLS) found += SCREEN_COLS;
    conn->cursor_off = found;
    conn->cursor_pos -= SCREEN_COLS;
  }
  if (conn->scroll_pos <= 1) {
    conn->scroll_pos = 0;
    return;
  }
  int e = text[conn->scroll_pos - 1] == '\n' ? conn->scroll_pos - 2 : conn->scroll_pos - 1;
  int s = 0;
  for (int i = e; i >= 0; --i)
    if (text[i] == '\n') {
      s = i + 1;
      break;
    }
  // The start of the display row that holds e.
  conn->scroll_pos = s + SCREEN_COLS * ((e - s) / SCREEN_COLS);
  *moved = true;
}

// Up to n steps in one direction. A step is a function of the three
// positions alone, so the first one that changes none of them is followed by
// no change at all and ends the run: the steps taken are bounded by the
// text, whatever n is. Each step that moves the view prints its trace line
// and lays the screen out, exactly as a single step does (rows that a short
// last row does not reach keep what the step before wrote); the moves are
// bounded by the text's rows, so the trace is too: each line is the text and
// its position, and a text of at most 9999 bytes has no more rows than that.
// Returns the steps that changed something, the steps that n single steps
// would have taken before the first that changes nothing.
int line_steps(uiconn_rec *conn, int64_t n, bool down) {
  if (conn->text == nullptr || n <= 0) return 0;
  step_text t = measure(conn->text);
  int steps = 0;
  for (int64_t k = 0; k < n; ++k) {
    int off = conn->cursor_off, pos = conn->cursor_pos, scroll = conn->scroll_pos;
    bool moved = false;
    if (down)
      step_down(conn, t, &moved);
    else
      step_up(conn, t, &moved);
    if (moved) {
      SCR_trace_write(t.text, conn->scroll_pos);
      SCR_layout(t.text, t.len, conn->scroll_pos, conn->screen);
    }
    if (conn->cursor_off == off && conn->cursor_pos == pos && conn->scroll_pos == scroll) break;
    ++steps;
  }
  return steps;
}

}  // namespace

int line_down(uiconn_rec *conn) {
  if (conn->text == nullptr) return 0;
  bool moved = false;
  int result = step_down(conn, measure(conn->text), &moved);
  if (moved) SCR_writebuf(conn->text, conn->scroll_pos, conn->screen);
  return result;
}

int line_up(uiconn_rec *conn) {
  if (conn->text == nullptr) return 0;
  bool moved = false;
  step_up(conn, measure(conn->text), &moved);
  if (moved) SCR_writebuf(conn->text, conn->scroll_pos, conn->screen);
  return 0;
}

int get_menu_line_no() { return menu_line_no; }

void set_menu_line_no(int line) { menu_line_no = line; }

void set_scroll_dir(int dir) { scroll_dir = dir; }

int lines_down(uiconn_rec *conn, int64_t n) { return line_steps(conn, n, true); }

int lines_up(uiconn_rec *conn, int64_t n) { return line_steps(conn, n, false); }

void menu_step_down(uiconn_rec *conn) {
  ++menu_line_no;
  if (menu_line_no == conn->menu_lines + 1) {
    lines_up(conn, conn->menu_lines);
    menu_line_no = 1;
  } else {
    line_down(conn);
  }
}

void menu_step_up(uiconn_rec *conn) {
  --menu_line_no;
  if (menu_line_no == 0) {
    lines_down(conn, conn->menu_lines);
    menu_line_no = conn->menu_lines;
  } else {
    line_up(conn);
  }
}

void set_cursor(uisvr_ctx *ctx, int cursor_pos) {
  uiconn_rec *conn = ctx->fg_conn;
  if (conn == nullptr) return;
  SCR_printscr(ctx, conn->screen);
  if (cursor_pos == 0) return;
  int row = (cursor_pos / SCREEN_COLS) & 0xff;
  if (row > SCREEN_ROWS - 1) row = SCREEN_ROWS - 1;
  SVR_LOG(MODULE, LOG_NOTICE, "y=%d %.26s", row, conn->screen + row * SCREEN_COLS);
}

void menu_scrolling(void *context) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  uiconn_rec *conn = ctx->fg_conn;
  if (conn == nullptr) return;
  stop_timer(ctx->scroll_timer);
  if (conn->mode != MODE_MENU) return;
  turn_on_backlight(ctx);
  start_timer(ctx->scroll_timer, TIMER_ONCE);
  if (scroll_dir == 1)
    menu_step_up(conn);
  else
    menu_step_down(conn);
  uisvr_update_screen(ctx);
}
