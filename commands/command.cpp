// Client commands: the screen state a frame sets, the redraw it asks for,
// the packet it answers with.
//
// The frame's payload buffer (announced length + 128 zero bytes) becomes the
// connection's text for the screen commands; every other command leaves it
// to be released by the caller.
#include "commands/command.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/ac_window.h"
#include "display/bmp.h"
#include "display/markup.h"
#include "display/title.h"
#include "display/window.h"
#include "keypad/lcdctl.h"
#include "keypad/textentry.h"
#include "keypad/textscreen.h"
#include "power/oled.h"
#include "core/log.h"
#include "core/packet.h"
#include "core/uiconn.h"
#include "platform/log_write.h"

namespace {

// The source module of the log lines: the server operations log as "uisvr",
// a fixed text that log readers match.
constexpr const char *MODULE = "uisvr";
// Characters 'L' may take from the text. The client library keeps the same
// value as UICLIENT_PRESET_MAX (<uisvr/uiclient.h>), since it cannot include
// the server's headers.
constexpr int PRESET_MAX = 59;

// Status icon codes of 'B'.
enum { ICON_MUTE = 2, ICON_VOLUME = 3, ICON_CALL = 4 };

bool is_foreground(const uiconn_rec *conn) { return conn->server->fg_conn == conn; }

void redraw_if_foreground(uiconn_rec *conn) {
  if (is_foreground(conn)) uisvr_update_screen(conn->server);
}

// The payload buffer, taken over from the frame.
char *take_payload(uiconn_rec *conn) {
  char *payload = conn->frame_payload;
  conn->frame_payload = nullptr;
  return payload;
}

// 'T' (MODE_TEXT) and 'w' (MODE_TEXT_FULL): the typed text stays.
void cmd_text(uiconn_rec *conn, int mode) {
  conn->mode = mode;
  free(conn->text);
  free(conn->input);
  conn->text = take_payload(conn);
  conn->input = nullptr;
  conn->cursor_off = 0;
  conn->scroll_pos = 0;
  conn->cursor_pos = 0;
  redraw_if_foreground(conn);
}

// 'M': the cursor starts on the line after the title when there is one.
void cmd_menu(uiconn_rec *conn) {
  conn->mode = MODE_MENU;
  free(conn->text);
  free(conn->input);
  conn->cursor_off = 0;
  conn->input = nullptr;
  conn->scroll_pos = 0;
  conn->cursor_pos = 0;
  conn->text = take_payload(conn);
  conn->menu_lines = line_count(conn->text);
  set_menu_line_no(1);
  if (detect_if_have_menu_choice(conn->text)) {
    line_down(conn);
    if (is_foreground(conn)) show_menu(conn->text, nullptr);
  } else {
    redraw_if_foreground(conn);
  }
}

// 'I', 'P', 'i', 'p': an input screen with an empty input line and nothing
// typed, in DTMF entry. Both buffers are made before anything changes, so
// a failed allocation drops the frame and leaves the screen as it was.
void cmd_input(uiconn_rec *conn, int mode) {
  size_t input_size = static_cast<size_t>(conn->frame_length) + PAYLOAD_SLACK;
  char *input = static_cast<char *>(calloc(input_size, 1));
  char *keybuf = static_cast<char *>(calloc(KEYBUF_SIZE, 1));
  if (input == nullptr || keybuf == nullptr) {
    SVR_LOG_NOMEM(MODULE, input ? "a typed text" : "an input line", input ? size_t(KEYBUF_SIZE) : input_size);
    free(input);
    free(keybuf);
    return;
  }
  // A multi-tap character pending for the old screen must not be committed
  // into the new one.
  uisvr_ctx *ctx = conn->server;
  if (is_foreground(conn) && conn->pending_char != 0 && ctx->char_timer != 0) stop_timer(ctx->char_timer);
  conn->mode = mode;
  free(conn->keybuf);
  free(conn->input);
  conn->input = input;
  conn->input_size = static_cast<int>(input_size);
  conn->keybuf = keybuf;
  conn->input_method = INPUT_METHOD_DTMF;
  conn->pending_char = 0;
  free(conn->text);
  conn->text = take_payload(conn);
  conn->cursor_pos = 0;
  conn->key_len = 0;
  conn->scroll_pos = 0;
  conn->cursor_off = 0;
  redraw_if_foreground(conn);
}

// 'G': the typed text as an 'I' packet, from the foreground only.
void cmd_get(uiconn_rec *conn) {
  uisvr_ctx *ctx = conn->server;
  if (!is_foreground(conn) || conn->keybuf == nullptr) return;
  if (conn->input_method == INPUT_METHOD_ALPHABET) {
    stop_timer(ctx->char_timer);
    char_input(ctx);
  }
  if (finish_typed_text(conn) && uiconn_send_packet(conn, PKT_INPUT, conn->keybuf)) uisvr_update_screen(ctx);
}

// 'L': the last n characters of the text become the typed text.
void cmd_preset(uiconn_rec *conn, const char *payload) {
  long n = strtol(payload, nullptr, 0);
  if (n < 1 || n > PRESET_MAX) return;
  if (conn->keybuf == nullptr || conn->text == nullptr) return;
  size_t text_len = strlen(conn->text);
  if (static_cast<size_t>(n) > text_len) return;
  memcpy(conn->keybuf, conn->text + text_len - n, static_cast<size_t>(n));
  if (is_foreground(conn)) conn->key_len = static_cast<uint8_t>(n);
}

// 'S': the entry method; anything but the two words changes nothing.
void cmd_method(uiconn_rec *conn, const char *payload) {
  if (strcmp(payload, "ALPHABET") == 0) conn->input_method = INPUT_METHOD_ALPHABET;
  if (strcmp(payload, "DTMF") == 0) conn->input_method = INPUT_METHOD_DTMF;
}

// 'm': sets the input line and the typed text; masked in the password modes.
void cmd_set_input(uiconn_rec *conn, const char *payload) {
  if (conn->input == nullptr || conn->keybuf == nullptr) return;
  size_t len = strlen(payload);
  if (len > KEYBUF_SIZE - 1 || len > static_cast<size_t>(conn->input_size) - 1) return;
  if (mode_is_password(conn->mode)) {
    memset(conn->input, 'X', len);
    conn->input[len] = '\0';
  } else {
    memcpy(conn->input, payload, len + 1);
  }
  memcpy(conn->keybuf, payload, len + 1);
  conn->key_len = static_cast<uint8_t>(len);
  uisvr_update_screen(conn->server);
}

// 't': n lines down; the work is bounded by the text, not by n.
void cmd_scroll(uiconn_rec *conn, const char *payload) {
  auto n = static_cast<int32_t>(strtoul(payload, nullptr, 16));
  lines_down(conn, n);
  uisvr_update_screen(conn->server);
  set_cursor(conn->server, conn->cursor_pos);
}

// An icon's picture in its window when `on`, the window cleared otherwise.
void show_icon(bool on, const char *path, window *win) {
  if (on)
    load_image_to_window(path, win);
  else
    clear_window(win);
}

// 'B': a status icon, then the frame is pushed whatever the code.
void cmd_icon(const char *payload) {
  auto code = static_cast<uint8_t>(payload[0]);
  auto value = static_cast<uint8_t>(payload[1]);
  switch (code) {
    case ICON_MUTE:
      show_icon(value == 1, "/usr/etc/icon/mute.bmp", get_mute_window());
      break;
    case ICON_VOLUME:
      set_show_vol_state(static_cast<int8_t>(value));
      log_print(STDERR_FILENO, "vol state=%d\n", get_show_vol_state());
      if (get_show_vol_state() >= 0) show_vol_icon(value);
      break;
    case ICON_CALL:
      show_icon(value == 1, "/usr/etc/icon/call.bmp", get_pending_window());
      break;
    default:
      break;
  }
  // Named for the command operation, not this helper: the line has always
  // read so, and clients' logs are matched on it.
  log_print(STDERR_FILENO, "%s:%s:%d: sync fb\n", MODULE, "uiconn_process_cmd", __LINE__);
  sync_fb();
}

// 'W': the wallpaper becomes the background picture; the title bar is
// redrawn over it. The panel sees it with the next frame.
void cmd_wallpaper() {
  load_image_to_window("/usr/etc/icon/wallpaper.bmp", get_root());
  uisvr_load_title();
}

// 'o': panel power, by keyword in any letter case.
void cmd_panel(const char *payload) {
  if (strcasecmp(payload, "lock") == 0)
    lock_oled_onoff(1);
  else if (strcasecmp(payload, "unlock") == 0)
    lock_oled_onoff(0);
  else if (strcasecmp(payload, "dison") == 0)
    turn_on_oled();
  else if (strcasecmp(payload, "disoff") == 0)
    oled_onoff(0);
}

}  // namespace

void uiconn_process_cmd(uiconn_rec *conn, int letter) {
  const char *payload = conn->frame_payload;
  if (payload == nullptr) return;
  log_alloc_done();  // the payload was had: a flood of failed ones has ended
  switch (letter) {
    case 'B': cmd_icon(payload); break;
    case 'G': cmd_get(conn); break;
    case 'I': cmd_input(conn, MODE_INPUT_FULL); break;
    case 'P': cmd_input(conn, MODE_PASSWORD_FULL); break;
    case 'i': cmd_input(conn, MODE_INPUT); break;
    case 'p': cmd_input(conn, MODE_PASSWORD); break;
    case 'L': cmd_preset(conn, payload); break;
    case 'M': cmd_menu(conn); break;
    case 'S': cmd_method(conn, payload); break;
    case 'T': cmd_text(conn, MODE_TEXT); break;
    case 'W': cmd_wallpaper(); break;
    case 'm': cmd_set_input(conn, payload); break;
    case 'o': cmd_panel(payload); break;
    case 't': cmd_scroll(conn, payload); break;
    case 'w': cmd_text(conn, MODE_TEXT_FULL); break;
    default: break;  // no such command: the payload is discarded
  }
}
