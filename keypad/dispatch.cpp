#include "keypad/dispatch.h"

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "display/ac_window.h"
#include "keypad/keymap.h"
#include "keypad/lcdctl.h"
#include "keypad/textentry.h"
#include "keypad/textscreen.h"
#include "power/bl.h"
#include "power/oled.h"
#include "core/log.h"
#include "core/packet.h"
#include "core/uiconn.h"

namespace {

// The source module of the log lines: the keypad callback is a server
// operation and logs as "uisvr", a fixed text that log readers match.
constexpr const char *MODULE = "uisvr";

bool send_key(uiconn_rec *conn, int key) {
  const char payload[2] = {static_cast<char>(key), '\0'};
  return uiconn_send_packet(conn, PKT_KEY, payload);
}

// 'S' and 'Y' on an input screen: the typed text, or the key itself when
// nothing was typed.
void finish(uisvr_ctx *ctx, uiconn_rec *conn, int key) {
  if (conn->input_method == INPUT_METHOD_ALPHABET) {
    stop_timer(ctx->char_timer);
    char_input(ctx);
  }
  bool sent = finish_typed_text(conn) ? uiconn_send_packet(conn, PKT_INPUT, conn->keybuf) : send_key(conn, key);
  if (sent) uisvr_update_screen(ctx);
}

// Every other key on an input screen: applied to the line, then reported.
void entry(uisvr_ctx *ctx, uiconn_rec *conn, int key) {
  if (process_input_key(conn, key) != 0) uisvr_update_input(ctx);
  if (key == 'M' || key == 'B') stop_timer(ctx->char_timer);
  if (key == '#' && conn->input_method == INPUT_METHOD_DTMF && conn->keybuf != nullptr && conn->keybuf[0] != '\0') {
    log_text(STDOUT_FILENO, " Filter the # in dial \n ");  // fixed text, with its spaces and no newline at the end
    return;
  }
  send_key(conn, key);
}

// 'u' and 'd' in a menu: a step, its trace, and the auto-repeat.
void menu_scroll_key(uisvr_ctx *ctx, uiconn_rec *conn, int key) {
  if (key == 'd')
    menu_step_down(conn);
  else
    menu_step_up(conn);
  uisvr_update_screen(ctx);
  set_cursor(ctx, conn->cursor_pos);
  set_scroll_dir(key == 'u' ? 1 : 0);
  start_timer(ctx->scroll_timer, TIMER_ONCE);
}

}  // namespace

void uisvr_keypad_callback(void *context, int events) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  turn_on_backlight(ctx);
  if (!(events & SOCK_EV_READ)) {
    if ((events & SOCK_EV_HANGUP) && !uisvr_keypad_lost(ctx)) {
      // A keypad device that went away (a virtual keypad that closed) would
      // wake the loop without end.
      SVR_LOG(MODULE, LOG_SYSERR, "keypad device closed");
      unregister_sock(ctx->kbd_fd, ctx, uisvr_keypad_callback);
    }
    return;
  }
  uint8_t scan;
  ssize_t n = get_board()->keys_read(ctx->kbd_fd, &scan);
  if (n < 0) {
    if (errno != ENODEV || !uisvr_keypad_lost(ctx)) SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    return;
  }
  if (n == 0) {
    if ((events & SOCK_EV_HANGUP) && !uisvr_keypad_lost(ctx)) {
      SVR_LOG(MODULE, LOG_SYSERR, "keypad device closed");
      unregister_sock(ctx->kbd_fd, ctx, uisvr_keypad_callback);
    }
    return;
  }
  turn_on_oled();
  // Keys typed into a password prompt reach no trace.
  if (ctx->fg_conn == nullptr || !mode_is_password(ctx->fg_conn->mode)) log_print(STDOUT_FILENO, "key event 0x%02x\n", scan);
  uisvr_process_input(ctx, scan);
}

void uisvr_process_input(uisvr_ctx *ctx, int scan) {
  uiconn_rec *conn = ctx->fg_conn;
  if (conn == nullptr) return;
  int key = keycode_vantoli(ctx, scan) & 0xff;
  if (key != 0) uisvr_dispatch_key(ctx, key);
}

void uisvr_dispatch_key(uisvr_ctx *ctx, int key) {
  uiconn_rec *conn = ctx->fg_conn;
  if (conn == nullptr) return;
  int mode = conn->mode;
  switch (key) {
    case 'D':
    case 'U':
      stop_timer(ctx->scroll_timer);
      return;
    case 'R':
      stop_timer(ctx->char_timer);
      send_key(ctx->base_conn, 'R');
      return;
    case 'd':
    case 'u':
      if (mode == MODE_MENU) menu_scroll_key(ctx, conn, key);
      send_key(conn, key);
      return;
    case 'S':
      if (mode == MODE_MENU) {
        char choice[16];
        snprintf(choice, sizeof(choice), "%d", menu_choice(conn->text, conn->cursor_off, conn->screen));
        uiconn_send_packet(conn, PKT_CHOICE, choice);
      } else if (mode_is_input(mode)) {
        finish(ctx, conn, key);
      } else {
        send_key(conn, key);
      }
      return;
    case 'Y':
      if (mode_is_input(mode))
        finish(ctx, conn, key);
      else
        send_key(conn, key);
      return;
    case 'z':
      send_key(conn, key);
      return;
    default:
      if (mode_is_input(mode))
        entry(ctx, conn, key);
      else
        send_key(conn, key);
      return;
  }
}

// ---------------------------------------------------------------------------
// A keys device that goes away and comes back (board.h: keys_lost).

namespace {

// A keys device that can come back (an input device unplugged and plugged
// in again) is looked for at this interval until it is there.
constexpr int KEYS_RETRY_MS = 1000;
int keys_retry_timer = 0;

void keys_retry(void *context) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  int fd = get_board()->keys_open();
  if (fd < 0) return;
  stop_timer(keys_retry_timer);
  ctx->kbd_fd = fd;
  register_sock(fd, SOCK_EV_READ, ctx, uisvr_keypad_callback);
}

}  // namespace

bool uisvr_keypad_lost(uisvr_ctx *ctx) {
  const board *devices = get_board();
  if (!BOARD_STANDARD_DEVICES || devices->keys_lost == nullptr) return false;
  unregister_sock(ctx->kbd_fd, ctx, uisvr_keypad_callback);
  devices->keys_lost(ctx->kbd_fd);
  ctx->kbd_fd = -1;
  if (keys_retry_timer == 0) keys_retry_timer = create_timer(KEYS_RETRY_MS, ctx, keys_retry);
  start_timer(keys_retry_timer, TIMER_PERIODIC);
  return true;
}
