#include "bench/floors.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "bench/bench_paths.h"
#include "bench/bench_server.h"
#include "board/board.h"
#include "core/uiconn.h"
#include "display/ac_window.h"
#include "display/markup.h"
#include "display/window.h"
#include "keypad/dispatch.h"

namespace bench {

namespace {

constexpr int kRow = SCREEN_WIDTH * 3;  // bytes of a frame row

struct Ink {
  uint32_t offset;  // into the frame
  uint8_t bytes[3];
};

// One floor: the rows it copies, the ink over them, the frame it makes.
struct Floor {
  std::vector<uint8_t> want;        // the path's frame
  std::vector<uint8_t> before;      // what the frame buffer holds before a path that keeps part of it
  std::vector<uint8_t> background;  // the screen as painted under its text
  int first = 0, rows = 0;            // the rows it copies: frame rows [first, first + rows)
  const uint8_t *from = nullptr;      // their source, rows kRow apart
  std::vector<Ink> ink;
};

Floor floors[FLOOR_PATHS];
Floor copy_floor;  // floor_rows: the worked example's frame, no ink

size_t t_frame_bytes = 0;  // the 'T' frame's, for its floor's read

// The text with every character of its lines blanked: the section words,
// the input directive and the "<X" prefixes stay, so the layout is the same.
std::string blanked(const char *text) {
  std::string out(text);
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (line != "disp" && line != "notify" && line.rfind("<i", 0) != 0) {
      size_t k = start;
      while (k + 1 < end && out[k] == '<' && out[k + 1] >= 'A' && out[k + 1] <= 'Z') k += 2;
      for (; k < end; ++k)
        if (out[k] != ' ') out[k] = ' ';
    }
    start = end + 1;
  }
  return out;
}

std::vector<uint8_t> frame_now() { return std::vector<uint8_t>(shadow_frame(), shadow_frame() + FB_BYTES); }

// The screen `text` in `mode` with `input` typed, drawn whole; its frame.
std::vector<uint8_t> drawn(int mode, const std::string &text, const char *input, int volume = -1) {
  set_show_vol_state(volume);
  show_screen(mode, text.c_str(), input);
  oled_refresh(server().ctx);
  return frame_now();
}

// Screen rows `low` to `high` copied from the background in one run, and
// the ink: each pixel of them that differs from it. A full redraw's floor
// takes every row; that of a path that changes a part of the frame it finds
// drawn (the key press, the menu) and keeps the rest, only the part's.
void derive_part(Floor &f, int low, int high) {
  f.first = SCREEN_HEIGHT - 1 - high;  // the frame's rows run from the top
  f.rows = high - low + 1;
  f.from = f.background.data() + static_cast<size_t>(f.first) * kRow;
  for (uint32_t k = static_cast<uint32_t>(f.first) * kRow; k < static_cast<uint32_t>(f.first + f.rows) * kRow; k += 3)
    if (memcmp(&f.want[k], &f.background[k], 3) != 0)
      f.ink.push_back(Ink{k, {f.want[k], f.want[k + 1], f.want[k + 2]}});
}

// The worked example's input line is in the large font at screen rows 53
// to 74, and the band below screen row 15, as the golden frames' composition
// places them (tests/display/golden_test.cpp). Should a key or the menu
// change a row outside, the floor's frame is not the golden one (or the
// path's), and the run fails.
constexpr int kLineLow = 53, kLineHigh = 74;
constexpr int kBandHigh = 14;

void prepare_key_press(Floor &f) {
  f.background = drawn(MODE_INPUT, kWorkedText, "    ");
  f.before = drawn(MODE_INPUT, kWorkedText, "200");
  free_dataqueue(server().conn);
  press_key(0x53);  // '1'
  uisvr_keypad_callback(server().ctx, SOCK_EV_READ);
  drain_client();
  f.want = frame_now();
  derive_part(f, kLineLow, kLineHigh);
}

// The menu over the worked example, and its background: the menu's lines
// blanked over the same screen.
void prepare_menu(Floor &f) {
  f.before = drawn(MODE_INPUT, kWorkedText, "2001");
  show_menu(blanked(kMenuText).c_str(), nullptr);
  f.background = frame_now();
  drawn(MODE_INPUT, kWorkedText, "2001");
  show_menu(kMenuText, nullptr);
  f.want = frame_now();
  derive_part(f, kBandHigh + 1, SCREEN_HEIGHT - 1);
}

// The rows and the ink into the frame buffer.
void compose(const Floor &f) {
  uint8_t *frame = fb_row(SCREEN_HEIGHT - 1);  // the top row; the rows follow it
  copy_rows(frame + static_cast<size_t>(f.first) * kRow, f.from, kRow, f.rows, kRow);
  for (const Ink &k : f.ink) memcpy(frame + k.offset, k.bytes, 3);
}

// A whole frame composed and sent, as a redraw sends it.
void compose_and_send(const Floor &f) {
  compose(f);
  get_board()->panel_frame(get_oled_fd(), shadow_frame());
}

}  // namespace

void floors_prepare() {
  Floor *f = floors;
  f[FLOOR_REFRESH].want = drawn(MODE_INPUT, kWorkedText, "2001");
  f[FLOOR_REFRESH].background = drawn(MODE_INPUT, blanked(kWorkedText), "    ");
  prepare_key_press(f[FLOOR_KEY_PRESS]);
  f[FLOOR_TEXT_SCREEN].want = drawn(MODE_TEXT, kTextScreen, nullptr);
  f[FLOOR_TEXT_SCREEN].background = drawn(MODE_TEXT, blanked(kTextScreen), nullptr);
  prepare_menu(f[FLOOR_MENU]);
  f[FLOOR_VOLUME_BOX].want = drawn(MODE_INPUT, kWorkedText, "2001", 3);
  f[FLOOR_VOLUME_BOX].background = drawn(MODE_INPUT, blanked(kWorkedText), "    ", 3);
  f[FLOOR_T_COMMAND].want = drawn(MODE_TEXT, kTCommandText, nullptr);
  f[FLOOR_T_COMMAND].background = drawn(MODE_TEXT, blanked(kTCommandText), nullptr);
  set_show_vol_state(-1);
  for (int p = 0; p < FLOOR_PATHS; ++p)
    if (p != FLOOR_KEY_PRESS && p != FLOOR_MENU) derive_part(f[p], 0, SCREEN_HEIGHT - 1);
  copy_floor.want = f[FLOOR_REFRESH].want;
  copy_floor.rows = SCREEN_HEIGHT;
  copy_floor.from = copy_floor.want.data();
  t_frame_bytes = 5 + strlen(kTCommandText);  // the letter, four digits of length, the payload
  worked_example();
}

// ---- The floors ----

// All 128 rows in blocks of eight and one write: no frame costs less.
__attribute__((noinline)) void floor_rows() { compose_and_send(copy_floor); }

// A full redraw: its background and its ink, one write.
__attribute__((noinline)) void floor_refresh_worked_example() { compose_and_send(floors[FLOOR_REFRESH]); }
__attribute__((noinline)) void floor_text_screen() { compose_and_send(floors[FLOOR_TEXT_SCREEN]); }
__attribute__((noinline)) void floor_volume_box() { compose_and_send(floors[FLOOR_VOLUME_BOX]); }

void floor_key_press_prepare() { memcpy(fb_row(SCREEN_HEIGHT - 1), floors[FLOOR_KEY_PRESS].before.data(), FB_BYTES); }
void floor_menu_prepare() { memcpy(fb_row(SCREEN_HEIGHT - 1), floors[FLOOR_MENU].before.data(), FB_BYTES); }

// The menu is drawn over the screen before it and keeps what it does not
// cover (the band): only the rows it changes, then one write.
__attribute__((noinline)) void floor_menu() { compose_and_send(floors[FLOOR_MENU]); }

// A key wakes the panel before it is applied (power/oled.cpp turn_on_oled:
// the dot current, the frame as it stands, the dot current again), then the
// changed frame goes out. In between, only the input line's rows are
// restored and the new line's ink drawn: nothing else on the screen changes.
__attribute__((noinline)) void floor_key_press() {
  const Floor &f = floors[FLOOR_KEY_PRESS];
  get_board()->panel_step(get_oled_fd(), PANEL_BRIGHT);
  get_board()->panel_frame(get_oled_fd(), shadow_frame());
  get_board()->panel_step(get_oled_fd(), PANEL_BRIGHT);
  compose(f);
  get_board()->panel_frame(get_oled_fd(), shadow_frame());
}

void floor_t_command_prepare() {
  drain_client();
  send_frame('T', kTCommandText);
}

// The command's bytes read in one go from the connection's socket, then the
// text screen's background and ink, one write: a command cannot be had, nor
// its screen drawn, for less.
__attribute__((noinline)) void floor_t_command() {
  static char bytes[4096];
  const size_t n = t_frame_bytes;
  if (n > sizeof(bytes) || read(server().conn->fd, bytes, n) != static_cast<ssize_t>(n)) return;
  compose_and_send(floors[FLOOR_T_COMMAND]);
}

const std::vector<uint8_t> &floor_frame(int path) { return path == FLOOR_ROWS ? copy_floor.want : floors[path].want; }

int floor_ink_pixels(int path) {
  return static_cast<int>((path == FLOOR_ROWS ? copy_floor : floors[path]).ink.size());
}

int floor_rows_copied(int path) { return (path == FLOOR_ROWS ? copy_floor : floors[path]).rows; }

}  // namespace bench
