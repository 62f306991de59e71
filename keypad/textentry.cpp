#include "keypad/textentry.h"

#include <cstring>

#include "display/ac_window.h"
#include "keypad/keymap.h"
#include "core/log.h"
#include "core/packet.h"
#include "core/uiconn.h"
#include "platform/log_write.h"

const char *const multitap_groups[12] = {"1",       "0+-",       "2abcABC", "3defDEF", "4ghiGHI", "5jklJKL",
                                         "6mnoMNO", "7pqrsPQRS", "8tuvTUV", "9wxyzWXYZ", "#@%&",  "*.,!?: "};

namespace {

int clear_held = 0;  // the clear key is held (set by it, cleared by its release)

constexpr const char *MODULE = "textentry";  // the source module of the trace
constexpr int KEY_LEN_MAX = 59;     // above it no character is stored
constexpr int DTMF_MAX = 32;        // digits of DTMF entry
constexpr int MULTITAP_MAX = 47;    // above it multi-tap keys are ignored
constexpr int KEY_CLEAR_RELEASE_2 = 210;  // also taken as the clear key's release

bool is_password(const uiconn_rec *conn) { return mode_is_password(conn->mode); }

bool is_entry_key(int key) {
  return (key >= '0' && key <= '9') || key == '*' || key == '#' || key == 'B' || key == 't';
}

// Appends one character to the input line, if its buffer has room.
bool input_append(uiconn_rec *conn, char c) {
  if (conn->input == nullptr) return false;
  size_t len = strlen(conn->input);
  if (len + 1 >= static_cast<size_t>(conn->input_size)) return false;
  conn->input[len] = c;
  conn->input[len + 1] = '\0';
  return true;
}

// Replaces the last character of the input line; an empty line has none.
void input_replace_last(uiconn_rec *conn, char c) {
  if (conn->input == nullptr) return;
  size_t len = strlen(conn->input);
  if (len > 0) conn->input[len - 1] = c;
}

void input_remove_last(uiconn_rec *conn) {
  if (conn->input == nullptr) return;
  size_t len = strlen(conn->input);
  if (len > 0) conn->input[len - 1] = '\0';
}

void trace_input(const uiconn_rec *conn) {
  SVR_LOG(MODULE, LOG_TRACE, "CHECK POINT");
  // Named for process_input_key, whose trace this is: a fixed text.
  if (!is_password(conn)) log_print(STDERR_FILENO, "%s():%d: stext=%s\n", "process_input_key", __LINE__, conn->input);
}

// '#' or 't' in DTMF entry: the typed text goes to the client.
int dtmf_finish(uiconn_rec *conn) {
  if (finish_typed_text(conn) && uiconn_send_packet(conn, PKT_INPUT, conn->keybuf)) uisvr_update_screen(conn->server);
  return 1;
}

int dtmf_key(uiconn_rec *conn, int key) {
  stop_timer(conn->server->char_timer);
  if (key == '#' || key == 't') return dtmf_finish(conn);
  if (key == 'B') return 1;
  if (conn->key_len >= DTMF_MAX) return 1;
  if (!input_append(conn, is_password(conn) ? 'X' : static_cast<char>(key))) return 1;
  conn->keybuf[conn->key_len] = static_cast<char>(key);
  conn->key_len++;
  return 1;
}

int multitap_key(uiconn_rec *conn, int key) {
  uisvr_ctx *ctx = conn->server;
  if (!is_password(conn))
    log_print(STDERR_FILENO, "key='%c' lastchar='%c' same_key=%d\n", key, conn->pending_char,
              same_key(key, conn->pending_char));
  if (conn->key_len > MULTITAP_MAX) return 1;
  if (same_key(key, conn->pending_char)) {
    conn->pending_char = static_cast<uint8_t>(get_next_char(key, conn->pending_char));
    input_replace_last(conn, static_cast<char>(conn->pending_char));
    trace_input(conn);
    uisvr_update_input(ctx);
    stop_timer(ctx->char_timer);
    start_timer(ctx->char_timer, TIMER_ONCE);
    return 0;
  }
  if (conn->key_len > KEY_LEN_MAX) return 1;
  if (conn->pending_char != 0) {
    stop_timer(ctx->char_timer);
    char_input(ctx);
  }
  // 'B' and 't' end the character and are dropped: they are never shown, so
  // they must not become a pending character either.
  if (key == 'B' || key == 't') return 1;
  if (!input_append(conn, static_cast<char>(key))) return 1;
  conn->pending_char = static_cast<uint8_t>(key);
  conn->tap_count++;
  trace_input(conn);
  uisvr_update_input(ctx);
  start_timer(ctx->char_timer, TIMER_ONCE);
  return 1;
}

// The clear key. A pending character is removed alone, so that the line and
// the typed text stay in step; otherwise the last committed one goes.
int clear_key(uiconn_rec *conn) {
  uisvr_ctx *ctx = conn->server;
  if (conn->pending_char != 0) {
    stop_timer(ctx->char_timer);
    input_remove_last(conn);
    conn->pending_char = 0;
  } else {
    if (conn->key_len == 0) return 1;
    stop_timer(ctx->char_timer);
    input_remove_last(conn);
    if (conn->input != nullptr && strlen(conn->input) > conn->key_len) conn->input[conn->key_len] = '\0';
    conn->key_len--;
    conn->cursor_pos--;
  }
  // A hold of the clear key: the release stops the timer again.
  clear_held = 1;
  start_timer(ctx->char_timer, TIMER_ONCE);
  return 1;
}

}  // namespace

bool finish_typed_text(uiconn_rec *conn) {
  if (conn->keybuf == nullptr) return false;
  conn->keybuf[conn->key_len < KEYBUF_SIZE ? conn->key_len : KEYBUF_SIZE - 1] = '\0';
  conn->pending_char = 0;
  conn->key_len = 0;
  return conn->keybuf[0] != '\0';
}

int same_key(int key, int last) {
  key &= 0xff;
  last &= 0xff;
  if (last == key) return 1;
  if (last == 0) return 0;
  for (const char *group : multitap_groups)
    if (static_cast<unsigned char>(group[0]) == key) return strchr(group, last) != nullptr ? 1 : 0;
  return 0;
}

int get_next_char(int key, int last) {
  last &= 0xff;
  if (last == 0) return key & 0xff;
  for (const char *group : multitap_groups) {
    const char *at = strchr(group, last);
    if (at == nullptr) continue;
    return at[1] != '\0' ? static_cast<unsigned char>(at[1]) : static_cast<unsigned char>(group[0]);
  }
  return 0;
}

int process_input_key(uiconn_rec *conn, int key) {
  key &= 0xff;
  if (conn->keybuf == nullptr) return 1;
  if (is_entry_key(key)) {
    if (conn->input_method == INPUT_METHOD_DTMF) return dtmf_key(conn, key);
    if (conn->input_method == INPUT_METHOD_ALPHABET) return multitap_key(conn, key);
    return 1;
  }
  if (key == 'C') return clear_key(conn);
  if (key == KEY_CLEAR_RELEASE || key == KEY_CLEAR_RELEASE_2) {
    stop_timer(conn->server->char_timer);
    clear_held = 0;
  }
  return 1;
}

void char_input(void *context) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  uiconn_rec *conn = ctx->fg_conn;
  if (conn == nullptr) return;
  // Nothing pending: the typed text stays as it is.
  if (conn->pending_char != 0 && conn->keybuf != nullptr && conn->key_len <= KEY_LEN_MAX) {
    conn->keybuf[conn->key_len] = static_cast<char>(conn->pending_char);
    conn->key_len++;
    if (is_password(conn)) input_replace_last(conn, 'X');
    conn->pending_char = 0;
    conn->tap_count = 0;
  }
  uisvr_update_input(ctx);
}
