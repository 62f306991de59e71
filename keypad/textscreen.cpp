/*
 * Lays text out on a fixed character grid and measures it in lines and rows. A screen buffer is
 * cleaned first, then laid out, then printed and copied into the context, because layout leaves
 * the cells after the text's end untouched. The scroll check walks rows by nearly the same rules
 * as the layout, without writing.
 */
#include "keypad/textscreen.h"

#include <cstdio>
#include <cstring>

#include "platform/log_write.h"

namespace {

// Positions are compared with the text length as unsigned numbers: a
// negative one lies beyond the end.
bool beyond(size_t len, int pos) { return static_cast<size_t>(static_cast<unsigned>(pos)) >= len; }

}  // namespace

// An unterminated last line adds nothing: "a\nb" gives 1, and 53 characters without a break also
// give 1, counted at the 27th.
int line_count(const char *text) {
  if (text == nullptr) return 0;
  int count = 0, column = 0;
  for (const char *p = text; *p != '\0'; ++p) {
    ++column;
    if (*p == '\n') {
      ++count;
      column = 0;
    }
    if (column > SCREEN_COLS) {
      ++count;
      column = 0;
    }
  }
  return count;
}

int detect_if_have_menu_choice(const char *text) { return text != nullptr && strchr(text, '\n') != nullptr; }

int menu_choice(const char *text, int len, const char *) {
  int count = 0;
  for (int k = 0; text != nullptr && k < len && text[k] != '\0'; ++k)
    if (text[k] == '\n') ++count;
  return count;
}

int can_line_down(const char *text, int pos) {
  if (text == nullptr) return 0;
  return can_line_down_at(text, strlen(text), pos);
}

int can_line_down_at(const char *text, size_t len, int pos) {
  if (text == nullptr || beyond(len, pos)) return 0;
  size_t p = static_cast<size_t>(pos);
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    int taken = 0;
    for (;;) {
      if (p >= len) return 0;
      char c = text[p++];
      if (c == '\n') break;
      if (++taken == SCREEN_COLS) {
        if (p < len && text[p] == '\n') ++p;
        break;
      }
    }
  }
  // One further line break after the seventh row is skipped, so text ending there gives 0.
  if (p < len && text[p] == '\n') ++p;
  return p < len ? 1 : 0;
}

void SCR_clean(char *screen) { memset(screen, ' ', SCREEN_SIZE); }

void SCR_writebuf(const char *text, int pos, char *screen) {
  SCR_trace_write(text, pos);
  SCR_layout(text, strlen(text), pos, screen);
}

void SCR_trace_write(const char *text, int pos) { log_print(STDOUT_FILENO, "text %s, pos %d \n", text, pos); }

void SCR_layout(const char *text, size_t len, int pos, char *screen) {
  if (beyond(len, pos)) return;
  size_t p = static_cast<size_t>(pos);
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    if (p >= len) return;
    for (int column = 0; column < SCREEN_COLS; ++column) {
      if (p >= len) return;  // the rest of this row and the later rows stay
      // The break is not consumed here, so it pads the row with spaces to its end; the step after
      // the row passes it. "ab\ncd" puts "cd" at the start of row 1.
      if (text[p] == '\n') {
        screen[row * SCREEN_COLS + column] = ' ';
      } else {
        screen[row * SCREEN_COLS + column] = text[p++];
      }
    }
    if (p < len && text[p] == '\n') ++p;
  }
}

// Rows carry no terminator, so the precision of 26 keeps each printed row within its own cells.
void SCR_printscr(uisvr_ctx *ctx, const char *screen) {
  for (int row = 0; row < SCREEN_ROWS; ++row)
    log_print(STDOUT_FILENO, "row %d: line %.26s\n", row, screen + row * SCREEN_COLS);
  memcpy(ctx->screen, screen, SCREEN_SIZE);
}
