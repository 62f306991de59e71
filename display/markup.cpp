// Screen markup and the layout of the notification band, display area and menus.
#include "display/markup.h"
#include "display/markup_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "display/text_lines.h"
#include "display/title.h"

namespace {

int notify_height = 0;          // height of the notification band drawn last
// The input line that show_string drew last: its entry in line_disp (-1:
// none), the length of the line's own text before the input, and the form
// of the display area.
struct drawn_input {
  int index = -1;
  int own_length;
  int full_screen;
};
drawn_input drawn{};
// The three lists, in memory taken when the process starts and kept for its
// life; with none to take, nothing is parsed or drawn.
struct line_store {
  text_line *lists = static_cast<text_line *>(calloc(3 * LINE_LIST, sizeof(text_line)));
};

line_store store;
text_line *const line_notify = store.lists;                                        // the notification band
text_line *const line_disp = store.lists != nullptr ? store.lists + LINE_LIST : nullptr;  // the display area
text_line *const menu_line = store.lists != nullptr ? store.lists + 2 * LINE_LIST : nullptr;  // a menu

const font_info *prefix_font(std::string_view prefix) {
  if (prefix == "<L") return large_font;
  if (prefix == "<M") return middle_font;
  if (prefix == "<S") return small_font;
  return nullptr;
}

// Copies `text` into a list entry, cut to what a line holds.
void set_line(text_line &line, std::string_view text) {
  size_t n = std::min<size_t>(text.size(), LINE_MAX_CHARS);
  memcpy(line.text, text.data(), n);
  line.text[n] = '\0';
  line.length = static_cast<int32_t>(n);
}

// Stores a text line at entry `index` of the current list. A line before
// any section has no list, and an eighth line no entry: both are ignored.
void store_line(text_line *list, int index, std::string_view text, const font_info *font) {
  if (list == nullptr || index >= LINE_MAX_LINES || text.empty()) return;
  set_line(list[index], text);
  list[index].font = font;
}

// Reads a screen text into line_disp and line_notify, which are empty; the
// input-line index
// (-1 without a directive). Nothing is read beyond the text: a keyword,
// directive or prefix at its very end takes what there is, and a last line
// without its newline runs to the end.
int parse_markup(std::string_view text) {
  text_line *list = nullptr;  // the current section's list
  int next = 0;               // its next entry
  int input_index = -1;
  // The lists come in empty (show_string clears them); a section named
  // again starts over.
  bool disp_named = false, notify_named = false;
  size_t p = 0;
  auto skip = [&](size_t n) { p = std::min(text.size(), p + n); };
  for (;;) {
    if (text.substr(p).starts_with("disp")) {
      if (disp_named) clear_lines(line_disp);
      disp_named = true;
      list = line_disp;
      next = 0;
      skip(4 + 1);  // the keyword and the character after it
    }
    if (text.substr(p).starts_with("notify")) {
      if (notify_named) clear_lines(line_notify);
      notify_named = true;
      list = line_notify;
      next = 0;
      skip(6 + 1);
    }
    if (p >= text.size()) break;
    if (text[p] == '\n') {
      skip(1);
      continue;
    }
    if (text.substr(p).starts_with("<i")) {
      // A digit outside 0 to 6 would name an entry past the list: ignored.
      if (p + 2 < text.size() && text[p + 2] >= '0' && text[p + 2] <= '6') input_index = text[p + 2] - '0';
      skip(4);
      continue;
    }
    std::string_view prefix = text.substr(p, 2);
    skip(2);
    size_t end = std::min(text.find('\n', p), text.size());
    store_line(list, next, text.substr(p, end - p), prefix_font(prefix));
    ++next;
    p = end;
    skip(1);
  }
  return input_index;
}

// The font of a display line, by its length: the large font up to 12
// characters, the middle one up to 19, the small one from 20.
const font_info *font_for_length(int length) {
  const font_info *font = small_font;
  if (length < SCREEN_WIDTH / 8) font = middle_font;
  if (length < SCREEN_WIDTH / 12) font = large_font;
  return font;
}

// Appends `input` to the display line `index`, behind its first `have`
// characters, cut where the line is full.
void set_input(int index, size_t have, const char *input) {
  text_line &line = line_disp[index];
  size_t add = std::min(strlen(input), static_cast<size_t>(LINE_MAX_CHARS) - have);
  memcpy(line.text + have, input, add);
  line.text[have + add] = '\0';
  line.length = static_cast<int32_t>(have + add);
}

// The display area of the form `full_screen`, above the band.
bool make_disp_area(window *area, int full_screen) {
  int height = (full_screen != 0 ? SCREEN_HEIGHT : TITLE_BOTTOM) - notify_height;
  return make_area(area, 0, notify_height, SCREEN_WIDTH, height, COLOUR_NONE, BLACK, "disp");
}

}  // namespace

int get_notify_height() { return notify_height; }

void set_notify_height(int height) { notify_height = height; }

const text_line *get_line_notify() { return line_notify; }

const text_line *get_line_disp() { return line_disp; }

const text_line *get_menu_line() { return menu_line; }

void show_string(const char *text, const char *input, int full_screen) {
  drawn.index = -1;
  if (store.lists == nullptr) return;
  clear_lines(line_disp);
  clear_lines(line_notify);
  if (text == nullptr) return;
  std::string_view t(text);
  if (!t.starts_with("disp") && !t.starts_with("notify") && !t.starts_with("<i")) return;
  int input_index = parse_markup(t);
  if (line_notify[0].length > 0) draw_notify_window();
  if (line_disp[0].length == 0) return;
  if (input != nullptr && input_index > 0) {
    int have = static_cast<int>(strlen(line_disp[input_index].text));
    set_input(input_index, have, input);
    drawn = drawn_input{input_index, have, full_screen};
  }
  draw_disp_window(full_screen);
}

bool redraw_input_line(const char *input, int full_screen) {
  if (drawn.index < 0 || drawn.full_screen != full_screen || input == nullptr) return false;
  text_line &line = line_disp[drawn.index];
  const font_info *font = line.font;
  text_line before = line;
  set_input(drawn.index, drawn.own_length, input);
  // Another font, or an empty line that ends the list, lays the screen out
  // anew.
  window disp_window;
  if (line.length == 0 || font_for_length(line.length) != font || !make_disp_area(&disp_window, full_screen) ||
      !draw_line_again(line_disp, &disp_window, drawn.index)) {
    line = before;
    return false;
  }
  return true;
}

void draw_notify_window() {
  if (store.lists == nullptr) return;
  int n = line_list_length(line_notify);
  for (int k = 0; k < n; ++k) line_notify[k].font = small_font;
  notify_height = n * (small_font->height + 2) + 2;
  window notify_window;
  if (!make_area(&notify_window, 0, 0, SCREEN_WIDTH, notify_height, BLACK, WHITE, "notify")) return;
  draw_lines(line_notify, &notify_window);
}

void draw_disp_window(int full_screen) {
  if (store.lists == nullptr) return;
  if (full_screen == 0) uisvr_load_title();
  int n = line_list_length(line_disp);
  for (int k = 0; k < n; ++k) line_disp[k].font = font_for_length(line_disp[k].length);
  window disp_window;
  if (!make_disp_area(&disp_window, full_screen)) return;
  draw_lines(line_disp, &disp_window);
}

void show_menu(const char *text, const char *input) {
  if (store.lists == nullptr) return;
  clear_lines(menu_line);
  if (text == nullptr) text = "";
  bool with_input = input != nullptr && input[0] != '\0';
  size_t size = strlen(text) + (with_input ? 1 + strlen(input) : 0) + 1;
  char *joined = static_cast<char *>(malloc(size));
  if (joined == nullptr) return;
  if (with_input)
    snprintf(joined, size, "%s\n%s", text, input);
  else
    memcpy(joined, text, size);

  // One entry per piece between newlines, also an empty one, which ends the
  // list; pieces past the seventh have no entry.
  std::string_view rest(joined, size - 1);
  for (int k = 0; k < LINE_MAX_LINES; ++k) {
    size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view piece = rest.substr(0, end);
    text_line &line = menu_line[k];
    line.font = small_font;
    while (piece.starts_with('<')) {
      char letter = piece.size() > 1 ? piece[1] : '\0';
      if (letter == 'Z') line.align_left = 1;
      if (letter == 'R') line.attr = 1;
      if (letter == 'F') line.attr = 2;
      piece.remove_prefix(std::min<size_t>(2, piece.size()));
    }
    set_line(line, piece);
    if (end >= rest.size()) break;
    rest.remove_prefix(end + 1);
  }

  window disp_window;
  if (make_area(&disp_window, 0, notify_height, SCREEN_WIDTH, SCREEN_HEIGHT - notify_height, COLOUR_NONE, BLACK,
                "disp"))
    draw_lines(menu_line, &disp_window);
  free(joined);
  SYNC_FB_TRACE("window", "show_menu");
  sync_fb();
}
