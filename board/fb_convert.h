// The server's frame in a frame buffer's own pixel format.
//
// The frame (board.h) has 6-bit components; a frame buffer says, through
// the kernel, how many bits each component has and where in the pixel it
// sits. A component v becomes 8 bits as v << 2 | v >> 4, 5 bits as v >> 1
// (in general: its top bits, or its bits repeated to fill a wider field).
// A panel larger than the frame shows it at the largest whole scale,
// centred; the rest stays black.
#pragma once

#include <cstddef>
#include <cstdint>

// One colour component's place in a pixel, as the kernel reports it.
struct fb_channel {
  uint32_t offset;  // lowest bit
  uint32_t length;  // bits, 1 to 16
};

// A frame buffer's visible area and pixel format.
struct fb_format {
  uint32_t xres, yres;        // visible pixels
  uint32_t line_length;       // bytes from one line to the next
  uint32_t bits_per_pixel;    // 16, 24 or 32
  fb_channel red, green, blue;
};

// How frames are converted for one format: the scale, the place of the
// frame, and each component's 64 values as pixel bits.
struct fb_plan {
  uint32_t scale;            // each frame pixel is scale x scale device pixels
  uint32_t left, top;        // device pixel of the frame's top left corner
  uint32_t pixel_bytes;      // 2, 3 or 4
  uint32_t line_length;      // as the format's
  uint32_t red[64], green[64], blue[64];  // component value -> its bits in the pixel
};

// The plan for `format`, with the colours dimmed (each component halved
// before it is converted) when `dim` is set. Null, or the reason it cannot
// be used: an area smaller than the frame, an unsupported depth, a
// component that does not fit its pixel, or lines shorter than the area.
const char *fb_make_plan(const fb_format &format, bool dim, fb_plan *plan);

// Writes the frame's rows that differ from `previous` (every row when it is
// null) into `memory`, the visible area's first byte, as device lines;
// `rows`, when given, counts the device lines written. Returns the bytes
// written.
size_t fb_convert(const fb_plan &plan, const uint8_t *frame, const uint8_t *previous, uint8_t *memory,
                  uint32_t *rows = nullptr);
