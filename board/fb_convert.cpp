// The frame in a frame buffer's pixel format.
#include "board/fb_convert.h"

#include <cstring>

#include "board/board.h"

namespace {

// Turns a 6-bit RGB frame into device pixels in two stages. fb_make_plan checks the format once
// and works out scale, centring and three 64-entry lookup tables; fb_convert then uses that plan
// for each frame, so a pixel costs three lookups and two ORs. A plan is usable only when
// fb_make_plan returned null, since a refused format leaves it unfilled.
constexpr size_t FRAME_ROW = 3 * FRAME_WIDTH;

// A 6-bit component as `length` bits: its top bits when the field is
// narrower, its bits repeated from the top when it is wider.
uint32_t widen(uint32_t v, uint32_t length) {
  if (length <= 6) return v >> (6 - length);
  // For v = 45 and length 8, two rounds give 45 << 6 | 45 = 2925 with 12 bits held, and dropping
  // the 4 surplus bits leaves 182.
  uint32_t out = 0;
  int have = 0;
  while (have < static_cast<int>(length)) {
    out = out << 6 | v;
    have += 6;
  }
  return out >> (have - static_cast<int>(length));
}

// The cap of 16 bits also bounds the loop in widen: at most three rounds, 18 bits, well within 32.
bool fits(const fb_channel &c, uint32_t bits) { return c.length >= 1 && c.length <= 16 && c.offset + c.length <= bits; }

void make_table(uint32_t *table, const fb_channel &c, bool dim) {
  for (uint32_t v = 0; v < 64; ++v) table[v] = widen(dim ? v >> 1 : v, c.length) << c.offset;
}

inline void put_pixel(uint8_t *p, uint32_t pixel, uint32_t bytes) {
  if (bytes == 4) {
    auto value = pixel;
    memcpy(p, &value, 4);
  } else if (bytes == 2) {
    auto value = static_cast<uint16_t>(pixel);
    memcpy(p, &value, 2);
  } else {
    // Three bytes, lowest first, as the kernel lays out 24-bit pixels.
    p[0] = static_cast<uint8_t>(pixel);
    p[1] = static_cast<uint8_t>(pixel >> 8);
    p[2] = static_cast<uint8_t>(pixel >> 16);
  }
}

// One frame row as one device line of `scale`-wide pixels.
void convert_line(const fb_plan &plan, const uint8_t *src, uint8_t *line) {
  const uint32_t bytes = plan.pixel_bytes;
  for (int x = 0; x < FRAME_WIDTH; ++x, src += 3) {
    // The mask keeps a stray high bit in the frame from indexing past the 64 entries.
    uint32_t pixel = plan.red[src[0] & 63] | plan.green[src[1] & 63] | plan.blue[src[2] & 63];
    for (uint32_t k = 0; k < plan.scale; ++k, line += bytes) put_pixel(line, pixel, bytes);
  }
}

}  // namespace

const char *fb_make_plan(const fb_format &format, bool dim, fb_plan *plan) {
  if (format.xres < FRAME_WIDTH || format.yres < FRAME_HEIGHT) return "the visible area is smaller than 160 x 128";
  uint32_t bits = format.bits_per_pixel;
  if (bits != 16 && bits != 24 && bits != 32) return "only 16, 24 and 32 bits a pixel are supported";
  if (!fits(format.red, bits) || !fits(format.green, bits) || !fits(format.blue, bits))
    return "a colour component lies outside its pixel";
  // In 64 bits: a driver's nonsense must not wrap around into a pass.
  if (format.line_length < static_cast<uint64_t>(format.xres) * (bits / 8)) return "its lines are shorter than its visible area";
  // The size check above makes both quotients at least 1. For 800 x 480 they are 5 and 3, so the
  // scale is 3, left is 160 and top is 48.
  uint32_t sx = format.xres / FRAME_WIDTH, sy = format.yres / FRAME_HEIGHT;
  plan->scale = sx < sy ? sx : sy;
  plan->left = (format.xres - plan->scale * FRAME_WIDTH) / 2;
  plan->top = (format.yres - plan->scale * FRAME_HEIGHT) / 2;
  plan->pixel_bytes = bits / 8;
  plan->line_length = format.line_length;
  make_table(plan->red, format.red, dim);
  make_table(plan->green, format.green, dim);
  make_table(plan->blue, format.blue, dim);
  return nullptr;
}

size_t fb_convert(const fb_plan &plan, const uint8_t *frame, const uint8_t *previous, uint8_t *memory,
                  uint32_t *rows) {
  const size_t line_bytes = static_cast<size_t>(plan.pixel_bytes) * plan.scale * FRAME_WIDTH;
  uint8_t *first = memory + static_cast<size_t>(plan.top) * plan.line_length + plan.left * plan.pixel_bytes;
  size_t written = 0;
  uint32_t lines = 0;
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    const uint8_t *src = frame + FRAME_ROW * y;
    // Skipping assumes `memory` still shows `previous` under the same plan; after a change of
    // plan, pass null to redraw every row.
    if (previous != nullptr && memcmp(src, previous + FRAME_ROW * y, FRAME_ROW) == 0) continue;
    uint8_t *line = first + static_cast<size_t>(y) * plan.scale * plan.line_length;
    convert_line(plan, src, line);
    // Copies only the frame's width, leaving the border and any line padding untouched.
    for (uint32_t k = 1; k < plan.scale; ++k) memcpy(line + k * plan.line_length, line, line_bytes);
    written += line_bytes * plan.scale;
    lines += plan.scale;
  }
  if (rows != nullptr) *rows = lines;
  return written;
}
