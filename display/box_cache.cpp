#include "display/box_cache.h"

#include <cstdlib>
#include <cstring>

namespace {

struct box_cache {
  const window *box;
  uint32_t changes;  // the window's change count when drawn
  int bars_on = -1;  // -1: nothing kept
  uint8_t *rows;     // the box's frame rows, top row first (owned)
  size_t bytes;      // bytes at `rows`
};

box_cache kept{};

// The box lies wholly on the screen, so that its rows are whole in the
// frame, and it has pixels, which cover its rectangle when it is shown.
bool on_screen(const window *box) {
  return box != nullptr && box->pixels != nullptr && box->x >= 0 && box->x + box->width <= SCREEN_WIDTH && box->y >= 0 &&
         box->y_last < SCREEN_HEIGHT;
}

}  // namespace

bool copy_kept_box(const window *box, int bars_on) {
  if (kept.bars_on != bars_on || kept.box != box || !on_screen(box) || kept.changes != box->changes) return false;
  size_t bytes = 3 * static_cast<size_t>(box->width);
  uint8_t *row = fb_row(box->y_last) + 3 * box->x;
  for (int r = 0; r < box->height; ++r) memcpy(row + 3 * SCREEN_WIDTH * r, kept.rows + bytes * r, bytes);
  return true;
}

void keep_box(const window *box, int bars_on) {
  kept.bars_on = -1;
  if (!on_screen(box)) return;
  size_t bytes = 3 * static_cast<size_t>(box->width), total = bytes * static_cast<size_t>(box->height);
  if (kept.bytes != total) {
    free(kept.rows);
    kept.rows = static_cast<uint8_t *>(malloc(total));
    kept.bytes = kept.rows != nullptr ? total : 0;
  }
  if (kept.rows == nullptr) return;
  const uint8_t *row = fb_row(box->y_last) + 3 * box->x;
  for (int r = 0; r < box->height; ++r) memcpy(kept.rows + bytes * r, row + 3 * SCREEN_WIDTH * r, bytes);
  kept.box = box;
  kept.changes = box->changes;
  kept.bars_on = bars_on;
}
