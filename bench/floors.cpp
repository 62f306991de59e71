#include "bench/floors.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_paths.h"
#include "bench/bench_server.h"
#include "display/ac_window.h"
#include "display/markup.h"
#include "display/window.h"
#include "keypad/dispatch.h"
#include "platform/device.h"

namespace bench {

namespace {

constexpr int kRow = SCREEN_WIDTH * 3;  // bytes of a frame row

struct Ink {
  uint32_t offset;  // into the frame
  uint8_t bytes[3];
};

// One frame's floor: where each row's background comes from, the ink over
// it, and the frame the path draws.
struct Floor {
  std::vector<uint8_t> want;        // the path's frame
  std::vector<uint8_t> background;  // its rows as painted under the text
  const uint8_t *rows[SCREEN_HEIGHT] = {};
  std::vector<Ink> ink;
};

Floor floors[FLOOR_PATHS];
Floor copy_floor;  // floor_rows: the worked example's frame, no ink

const char *const kNames[FLOOR_PATHS] = {"refresh, worked example", "key press, input screen",
                                         "text screen, 7 x 26 and band", "menu, 7 lines",
                                         "volume box over a screen"};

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

void refresh() { oled_refresh(server().ctx); }

void draw_worked(bool blank) {
  if (blank) {
    show_screen(MODE_INPUT, blanked(kWorkedText).c_str(), "    ");
  } else {
    show_screen(MODE_INPUT, kWorkedText, "2001");
  }
  refresh();
}

void draw_key_press(bool blank) {
  if (blank) {
    draw_worked(true);
    return;
  }
  worked_example();
  key_press_prepare();
  uisvr_keypad_callback(server().ctx, SOCK_EV_READ);
  drain_client();
}

void draw_text_screen(bool blank) {
  show_screen(MODE_TEXT, blank ? blanked(kTextScreen).c_str() : kTextScreen, nullptr);
  refresh();
}

// The menu leaves the band of the screen before it: the worked example's.
void draw_menu(bool blank) {
  draw_worked(blank);
  show_menu(blank ? blanked(kMenuText).c_str() : kMenuText, nullptr);
}

void draw_volume_box(bool blank) {
  set_show_vol_state(3);
  draw_worked(blank);
  set_show_vol_state(-1);
}

void (*const kDraw[FLOOR_PATHS])(bool blank) = {draw_worked, draw_key_press, draw_text_screen, draw_menu,
                                                 draw_volume_box};

std::vector<uint8_t> frame_now() { return std::vector<uint8_t>(shadow_frame(), shadow_frame() + FB_BYTES); }

// Each background row from the root picture's panel copy when the row shows
// it, else from the row as the path paints it; the ink is every pixel that
// differs from that background.
void derive(Floor &f) {
  const uint8_t *picture = window_panel(get_root());
  for (int r = 0; r < SCREEN_HEIGHT; ++r) {
    const uint8_t *row = f.background.data() + r * kRow;
    bool from_picture = picture != nullptr && memcmp(row, picture + r * kRow, kRow) == 0;
    f.rows[r] = from_picture ? picture + r * kRow : row;
  }
  for (uint32_t k = 0; k < FB_BYTES; k += 3) {
    if (memcmp(&f.want[k], &f.background[k], 3) == 0) continue;
    f.ink.push_back(Ink{k, {f.want[k], f.want[k + 1], f.want[k + 2]}});
  }
}

// The timed part of every floor: the rows, the ink, the write.
__attribute__((noinline)) void compose(const Floor &f) {
  uint8_t *frame = fb_row(SCREEN_HEIGHT - 1);  // the top row; the rows follow it
  for (int r = 0; r < SCREEN_HEIGHT; ++r) memcpy(frame + r * kRow, f.rows[r], kRow);
  for (const Ink &k : f.ink) memcpy(frame + k.offset, k.bytes, 3);
  dev_write(get_oled_fd(), shadow_frame(), FB_BYTES);
}

}  // namespace

void floors_prepare() {
  for (int p = 0; p < FLOOR_PATHS; ++p) {
    Floor &f = floors[p];
    kDraw[p](false);
    f.want = frame_now();
    kDraw[p](true);
    f.background = frame_now();
    derive(f);
  }
  copy_floor.want = floors[FLOOR_REFRESH].want;
  for (int r = 0; r < SCREEN_HEIGHT; ++r) copy_floor.rows[r] = copy_floor.want.data() + r * kRow;
  worked_example();
}

__attribute__((noinline)) void floor_rows() { compose(copy_floor); }
__attribute__((noinline)) void floor_refresh_worked_example() { compose(floors[FLOOR_REFRESH]); }
__attribute__((noinline)) void floor_key_press() { compose(floors[FLOOR_KEY_PRESS]); }
__attribute__((noinline)) void floor_text_screen() { compose(floors[FLOOR_TEXT_SCREEN]); }
__attribute__((noinline)) void floor_menu() { compose(floors[FLOOR_MENU]); }
__attribute__((noinline)) void floor_volume_box() { compose(floors[FLOOR_VOLUME_BOX]); }

bool floor_frame_matches(int path) {
  const Floor &f = path < 0 ? copy_floor : floors[path];
  return f.want.size() == FB_BYTES && memcmp(shadow_frame(), f.want.data(), FB_BYTES) == 0;
}

int floor_ink_pixels(int path) { return static_cast<int>((path < 0 ? copy_floor : floors[path]).ink.size()); }

const char *floor_path_name(int path) { return path < 0 ? "the frame copy" : kNames[path]; }

}  // namespace bench
