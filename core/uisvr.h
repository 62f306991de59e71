// The server's records: the server context and the client connection with
// its screen state. Plain data only, so that every subsystem can read them;
// the operations on connections are in core/uiconn.h.
#pragma once

#include <cstdint>

#include "runtime/runtime.h"

// Screen modes of a connection. Modes 4 to 7 take input; 6 to 8 are drawn
// without the title bar.
enum {
  MODE_NONE = 0,
  MODE_MENU = 1,
  MODE_TEXT = 2,
  MODE_INPUT = 4,
  MODE_PASSWORD = 5,
  MODE_INPUT_FULL = 6,
  MODE_PASSWORD_FULL = 7,
  MODE_TEXT_FULL = 8,
};

constexpr bool mode_is_input(int mode) { return mode >= MODE_INPUT && mode <= MODE_PASSWORD_FULL; }
constexpr bool mode_is_password(int mode) { return mode == MODE_PASSWORD || mode == MODE_PASSWORD_FULL; }
constexpr bool mode_is_full_screen(int mode) { return mode >= MODE_INPUT_FULL && mode <= MODE_TEXT_FULL; }

// Text entry methods of an input screen (`input_method`).
enum {
  INPUT_METHOD_NONE = 0,      // before any input screen
  INPUT_METHOD_DTMF = 1,      // each key as typed: digits, '*', '#'
  INPUT_METHOD_ALPHABET = 2,  // multi-tap letters
};

constexpr int SCREEN_ROWS = 7;        // text screen rows
constexpr int SCREEN_COLS = 26;       // text screen columns
constexpr int SCREEN_SIZE = SCREEN_ROWS * SCREEN_COLS;
constexpr int KEYBUF_SIZE = 188;      // typed characters buffer
constexpr int FRAME_LENGTH_DIGITS = 4;  // length field of frames and packets
constexpr int FRAME_HEADER = 1 + FRAME_LENGTH_DIGITS;
constexpr int PAYLOAD_SLACK = 128;    // zero bytes behind every payload

struct uiconn_rec;

// The one server context.
struct uisvr_ctx {
  int listen_fd;              // listening socket "/tmp/uisvr.0"
  char screen[SCREEN_SIZE];   // copy of the foreground text screen
  int kbd_fd;                 // keypad "/dev/kbd", read-only
  int char_timer;             // 1000 ms multi-tap commit: char_input
  int backlight_timer;        // 30000 ms: turn_off_backlight (never started)
  int scroll_timer;           // 200 ms menu auto-scroll: menu_scrolling
  int fcn_timer;              // 1500 ms Fcn modifier timeout: fcn_pressed_timeout
  int backlight_auto;         // the backlight follows activity while set
  uiconn_rec *fg_conn;        // head of the connection list: the foreground
  uiconn_rec *base_conn;      // the base connection: gets the 'R' key
  // Read at start-up and recorded; nothing depends on them yet.
  int kp_type;                // KP_TYPE: keypad variant 0, 1 or 2
  int venid_qmx;              // VENID is exactly "qmx"
  // Clients beyond UICONN_MAX, or while the process has no descriptor
  // left, are accepted and closed at once, so that none waits in the
  // backlog for good.
  int spare_fd;               // held back to accept a client with no descriptor left; -1 none
  int listen_paused;          // the listening socket is unwatched until a client closes
  int refused;                // clients refused in this episode (logged at its start and end)
};

// Where a connection stands in reading its current command frame. Frames
// may arrive in pieces; each readable event carries the frame on.
enum {
  FRAME_HEAD = 0,     // reading the letter and the four length characters
  FRAME_PAYLOAD = 1,  // reading `frame_length` payload bytes
  FRAME_SKIP = 2,     // discarding the payload of a frame that cannot be kept
};

// One client connection and its screen state.
struct uiconn_rec {
  uisvr_ctx *server;          // the server context
  int fd;                     // client socket; -1 once closed
  char screen[SCREEN_SIZE];   // this connection's 7 x 26 text view
  dataqueue outq;             // queued packets: 16-bit length, then the bytes
  int mode;                   // screen mode, MODE_NONE until a screen command
  char *text;                 // screen or menu text (owned), or null
  char *input;                // visible input line (owned), or null
  int scroll_pos;             // text offset of the first visible character
  int cursor_off;             // text offset of the menu cursor line
  int cursor_pos;             // cursor position in character cells
  uint8_t key_len;            // committed typed characters in keybuf
  char *keybuf;               // typed characters, KEYBUF_SIZE bytes (owned), or null
  uint8_t pending_char;       // multi-tap character awaiting commit, 0 for none
  int input_method;           // INPUT_METHOD_DTMF, _ALPHABET, or _NONE before any input screen
  int tap_count;              // taps on the current multi-tap key
  int menu_lines;             // lines of the menu text
  uiconn_rec *next;           // the next older connection
  int input_size;             // bytes of the input buffer

  // Inbound frame in progress.
  int frame_state;                  // FRAME_HEAD, FRAME_PAYLOAD or FRAME_SKIP
  char frame_head[FRAME_HEADER];    // letter and length characters
  int frame_head_got;               // bytes of frame_head arrived
  int frame_length;                 // announced payload length
  int frame_got;                    // payload bytes arrived (or skipped)
  char *frame_payload;              // frame_length + PAYLOAD_SLACK bytes, zeroed (owned)

  // Outbound packet being written: taken from outq, written in part so far.
  uint8_t *out_block;               // the queued block (owned), or null
  int out_done;                     // bytes of it already written
  int out_bytes;                    // packet bytes queued and not yet written
};

// A client that reads none of its packets must not take the server's
// memory: beyond this many bytes waiting, further packets are dropped.
constexpr int UICONN_OUTQ_MAX = 64 * 1024;

// The terminal runs a handful of applications (the load test, 64); a client
// beyond this many connections is refused (accepted and closed), which
// bounds the server's descriptors and memory.
constexpr int UICONN_MAX = 128;
