// uisvr client library: how an application of the terminal talks to the
// user-interface server.
//
// The server owns the panel and the keypad. An application connects to the
// server's Unix stream socket, sends command frames that describe what the
// panel shows, and reads event packets back: the keys pressed, the text typed
// into an input line, the menu line chosen. The whole protocol is in
// docs/protocol.md; this header says what each call puts on the wire.
//
//   int fd = uiclient_connect(nullptr);
//   if (fd < 0) { perror("uisvr"); return -1; }
//   uiclient_input(fd, "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n");
//   uiclient_parser parser;
//   uiclient_event ev;
//   while (uiclient_read_event(fd, &parser, &ev, -1) == 1)
//     if (ev.type == UICLIENT_EVENT_INPUT) { dial(ev.payload); break; }
//   close(fd);
//
// Conventions: every call returns 0 (or a descriptor, or a count) on success
// and -1 with errno set on failure; nothing throws. Calls that send block
// until the whole frame is written; the descriptor may be blocking or not.
//
// The connection rules, in short (docs/protocol.md has them in full):
//   - The newest connection is in the foreground: its screen is on the panel
//     and the packets that keys produce go to it. Connecting is enough to
//     take the foreground; the panel keeps the previous screen until the new
//     connection sends one.
//   - Each connection has a screen of its own (mode, text, input line, typed
//     text). A command changes the screen of the connection that sends it;
//     a background connection's screen is drawn once it is foreground again.
//   - The first connection made to a server with none is the base
//     connection: the key 'R' (Fcn + '#') always goes to it.
//   - Closing a connection hands the panel back to the next older one. So a
//     screen stays up only as long as its connection is open (or no other
//     client is left).
//   - No command is acknowledged. Only 'G' answers, with an 'I' packet, and
//     only when there is typed text.
//
// Building: the header needs C++17 (-std=c++17 or later; the CMake target
// uisvr::client asks for it). Include it as <uisvr/uiclient.h> and link
// libuisvr_client.a: `pkg-config --cflags --libs uisvr-client`, or
// find_package(uisvr-client) and the target uisvr::client in CMake.
#pragma once

#if __cplusplus < 201703L
#error "<uisvr/uiclient.h> needs C++17 or later (-std=c++17)"
#endif

#include <cstddef>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Connecting

// The server's socket: "/tmp/uisvr.0", or $UISVR_ROOT followed by that path
// when the environment variable UISVR_ROOT is set and not empty (the device
// root of a server running on a PC).
std::string uiclient_socket_path();

// Connects to the server's socket at `path`, or at uiclient_socket_path()
// when `path` is null or empty. Returns the connected descriptor (close-on-
// exec), or -1 with errno: ENOENT or ECONNREFUSED when no server listens
// there, ENAMETOOLONG when the path does not fit a socket address.
int uiclient_connect(const char *path);

// ---------------------------------------------------------------------------
// Command frames
//
// A frame is the command letter, the payload length as four zero-padded
// ASCII decimal digits, then the payload with no terminator:
//   'T' "0012" "disp\n<LHome\n"
// The screen payloads are text in the screen markup (docs/protocol.md):
// sections "disp" and "notify", lines with a two-character prefix "<L", "<M"
// or "<S", the input-line directive "<iN"; every line ends with a newline.

constexpr size_t UICLIENT_HEADER = 5;          // letter and four length digits
constexpr size_t UICLIENT_MAX_PAYLOAD = 9999;  // what four digits can announce

// The frame for `letter` and `payload` into *out. Returns 0, or -1 with
// errno EMSGSIZE (and *out untouched) when the payload is longer than
// UICLIENT_MAX_PAYLOAD.
int uiclient_build_frame(char letter, std::string_view payload, std::string *out);

// Builds the frame and sends all of it on `fd`, in one send when the socket
// takes it (the server reads a frame as it arrives, but one piece is
// cheapest). Partial writes and EINTR are carried on; a socket without room
// is waited for. A server that went away gives -1 with EPIPE, never SIGPIPE.
// Any letter may be sent: the server discards the payload of a letter it
// does not know. The calls below are this with the letter and payload of
// each command.
int uiclient_send_frame(int fd, char letter, std::string_view payload);

// ---- Screens. Each replaces the connection's screen text and restarts its
// view; the panel is redrawn when the connection is in the foreground.

// 'T': a text screen below the title bar. The typed text of an earlier input
// screen is kept (so 'G' can still fetch it); the input line is dropped.
int uiclient_text(int fd, std::string_view markup);

// 'w': a text screen over the whole panel, without the title bar.
int uiclient_fulltext(int fd, std::string_view markup);

// 'M': a menu. `menu` is its lines, each ended by a newline but the last:
// line 0 is the title, lines 1 and on the items, each with optional
// prefixes "<Z" (start at the left edge), "<R" (reverse video), "<F".
// The cursor starts on line 1. The key 'S' then sends a 'C' packet with the
// number of the cursor line. An empty line ends the menu.
int uiclient_menu(int fd, std::string_view menu);

// 'i', 'p', 'I', 'P': an input screen, the prompt in markup with an input
// line directive "<iN" naming the display line that shows what is typed.
// Each starts an empty input line and empty typed text, in DTMF entry (send
// uiclient_method() afterwards for letters). 'p' and 'P' show every typed
// character as "X". 'I' and 'P' cover the whole panel. The user's confirm
// key ('S' or 'Y'), or '#' in DTMF entry, sends the typed text as an 'I'
// packet.
int uiclient_input(int fd, std::string_view prompt);          // 'i'
int uiclient_password(int fd, std::string_view prompt);       // 'p'
int uiclient_fullinput(int fd, std::string_view prompt);      // 'I'
int uiclient_fullpassword(int fd, std::string_view prompt);   // 'P'

// ---- Typing.

enum uiclient_input_method {
  UICLIENT_DTMF,      // payload "DTMF": one digit, '*' or '#' per key press
  UICLIENT_ALPHABET,  // payload "ALPHABET": multi-tap letters, e.g. 2 a b c A B C
};

// 'S': the entry method of the current input screen. No redraw. Every input
// screen command starts in DTMF entry, so send this after it.
int uiclient_method(int fd, uiclient_input_method method);

// 'G' with an empty payload: asks for the typed text. When the connection is
// in the foreground and text has been typed, the server answers with an 'I'
// packet of it and empties the typed text (the input line stays as it is);
// with nothing typed there is no answer at all, so wait with a timeout.
int uiclient_get(int fd);

// 'L': presets the typed text with the last `count` characters of the
// screen text, for a prompt that shows a default value at its end (the
// characters are not repeated on the input line). `count` goes as decimal
// text. Only from the foreground; no redraw. -1 with EINVAL unless `count`
// is UICLIENT_PRESET_MIN to UICLIENT_PRESET_MAX, the server's range.
int uiclient_preset(int fd, int count);

// The counts 'L' takes: the server ignores any other. The server keeps the
// same limit as PRESET_MAX of its commands; its headers are not installed
// with the client, so the value is written here too.
constexpr int UICLIENT_PRESET_MIN = 1;
constexpr int UICLIENT_PRESET_MAX = 59;

// 'm': sets the input line and the typed text to `text` (shown as "X"s on a
// password screen) and redraws. Up to 187 characters.
int uiclient_set_input(int fd, std::string_view text);

// ---- Menus.

// 't': moves the menu cursor down `lines` lines (stopping at the last one),
// then redraws. The count goes as hexadecimal text ("a" for 10); 0 only
// redraws. -1 with EINVAL for a negative count.
int uiclient_scroll(int fd, int lines);

// ---- Status and panel. These work from any connection, foreground or not.

enum uiclient_icon_code {
  UICLIENT_ICON_MUTE = 2,    // value 1 shows the mute icon, any other hides it
  UICLIENT_ICON_VOLUME = 3,  // value 0 to 127: level, drawn as 5 bars (red up
                             // to the level); 128 to 255 (-128 to -1): none
  UICLIENT_ICON_CALL = 4,    // value 1 shows the call icon, any other hides it
};

// 'B': a status icon; the payload is two raw bytes, the code and the value:
//   uiclient_icon(fd, UICLIENT_ICON_MUTE, 1)  sends 'B' "0002" 0x02 0x01
// The panel is updated at once. -1 with EINVAL unless `code` is 0 to 255
// and `value` -128 to 255 (a negative value goes as its 8-bit form).
int uiclient_icon(int fd, int code, int value);

// 'W' with an empty payload: draws the wallpaper picture as the background
// and redraws the title bar; it reaches the panel with the next redraw.
int uiclient_wallpaper(int fd);

enum uiclient_panel_op {
  UICLIENT_PANEL_LOCK,    // "lock": the panel dims but no longer switches off
  UICLIENT_PANEL_UNLOCK,  // "unlock": inactivity switches it off again
  UICLIENT_PANEL_ON,      // "dison": light the panel now
  UICLIENT_PANEL_OFF,     // "disoff": dim it and switch the display off
};

// 'o': panel power control; each but "disoff" also restarts the 30-second
// inactivity countdown.
int uiclient_panel(int fd, uiclient_panel_op op);

// ---------------------------------------------------------------------------
// Event packets
//
// What the server sends: a type letter, four ASCII decimal length digits,
// the payload with no terminator:
//   'K' "0001" "5"      key '5' (one key character; keys above ASCII, such as
//                       the release of the clear key, are the byte 0xC1)
//   'I' "0003" "123"    the text typed into an input line
//   'C' "0001" "2"      the menu line chosen with 'S', in decimal; 1 is the
//                       first line after the menu's title

enum uiclient_event_type : char {
  UICLIENT_EVENT_KEY = 'K',
  UICLIENT_EVENT_INPUT = 'I',
  UICLIENT_EVENT_CHOICE = 'C',
};

struct uiclient_event {
  char type = 0;        // the type letter, as it came
  std::string payload;  // the payload bytes
};

// Splits the byte stream from the server into packets, whatever pieces it
// arrives in: a packet may come over several reads, several in one read.
// Applications with their own event loop feed it what each read returned
// and take packets out; uiclient_read_event() below does both.
struct uiclient_parser {
  std::string buf;      // bytes fed and not yet taken out as packets
  size_t pos = 0;       // where the next packet starts in buf
  bool broken = false;  // a malformed header was met: the stream is lost
};

// Adds `len` bytes from the server. Ignored once the parser is broken.
void uiclient_parser_feed(uiclient_parser *p, const void *data, size_t len);

// Takes the next complete packet out into *out: 1 when there was one, 0
// when more bytes are needed, -1 with errno EPROTO when the length field is
// not four decimal digits. A malformed stream cannot be resynchronised, so
// from then on every call gives -1; drop the connection.
int uiclient_parser_next(uiclient_parser *p, uiclient_event *out);

// Bytes fed that belong to a packet not complete yet.
size_t uiclient_parser_pending(const uiclient_parser *p);

// Waits for the next packet on `fd`, reading into `p` as needed (keep one
// parser per connection: bytes read beyond the packet stay in it for the
// next call). `timeout_ms` bounds the whole wait; -1 waits for ever, 0 takes
// only what has arrived. Returns
//    1  a packet, in *out;
//    0  the server closed the connection at a packet boundary;
//   -1  with errno ETIMEDOUT when the time ran out, EPROTO for a malformed
//       stream or one that ended inside a packet, else the errno of the
//       failed poll or recv.
int uiclient_read_event(int fd, uiclient_parser *p, uiclient_event *out, int timeout_ms);
