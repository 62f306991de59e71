// Frame-buffer formats: fb_make_plan on any geometry a driver could
// report, and fb_convert of a frame into memory of exactly the size the
// format says.
//
// Input: xres, yres, line length (16 bits each), bits a pixel, the offset
// and length of red, green and blue (a byte each), a choice byte (bit 0:
// dimmed; bit 1: a previous frame follows the frame), then the frame's
// bytes (the rest is zero). Memory is allocated for yres lines (at most
// 4 MiB) and checked by AddressSanitizer; bytes outside the frame's place must stay
// as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/fb_convert.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  fb_format f{};
  f.xres = in.u16();
  f.yres = in.u16();
  f.line_length = in.u16();
  f.bits_per_pixel = in.byte();
  f.red = {in.byte(), in.byte()};
  f.green = {in.byte(), in.byte()};
  f.blue = {in.byte(), in.byte()};
  uint8_t choice = in.byte();
  fb_plan plan;
  if (fb_make_plan(f, choice & 1, &plan) != nullptr) return 0;
  if (plan.scale < 1 || plan.left + plan.scale * FRAME_WIDTH > f.xres || plan.top + plan.scale * FRAME_HEIGHT > f.yres)
    abort();
  std::vector<uint8_t> frame(FRAME_BYTES), previous(FRAME_BYTES);
  std::string_view bytes = in.bytes(FRAME_BYTES);
  memcpy(frame.data(), bytes.data(), bytes.size());
  if (choice & 2) {
    bytes = in.bytes(FRAME_BYTES);
    memcpy(previous.data(), bytes.data(), bytes.size());
  }
  size_t memory_size = static_cast<size_t>(f.line_length) * f.yres;
  if (memory_size > (4u << 20)) return 0;  // a panel of 4 MiB is plenty; bounds the time of an input
  auto *memory = static_cast<uint8_t *>(malloc(memory_size));
  memset(memory, 0xA5, memory_size);
  uint32_t rows = 0;
  size_t written = fb_convert(plan, frame.data(), choice & 2 ? previous.data() : nullptr, memory, &rows);
  const size_t line_bytes = static_cast<size_t>(plan.pixel_bytes) * plan.scale * FRAME_WIDTH;
  if (written != rows * line_bytes || rows > plan.scale * FRAME_HEIGHT) abort();
  // Nothing left of, right of, above or below the frame's place changed.
  for (uint32_t y = 0; y < f.yres; ++y) {
    const uint8_t *line = memory + static_cast<size_t>(y) * f.line_length;
    bool inside = y >= plan.top && y < plan.top + plan.scale * FRAME_HEIGHT;
    size_t from = inside ? plan.left * plan.pixel_bytes : f.line_length;
    size_t to = inside ? from + line_bytes : f.line_length;
    for (size_t k = 0; k < f.line_length; ++k)
      if ((k < from || k >= to) && line[k] != 0xA5) abort();
  }
  free(memory);
  return 0;
}
