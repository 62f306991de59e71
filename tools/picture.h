// Pictures for the panel: PNG files (artwork, screenshots, golden frames), the
// panel's BMP subset (the five pictures under /usr/etc/icon/) and the panel
// frame itself (61440 bytes, 6 bits per component). Used by the picture tool,
// the artwork generator and the tests; never by the server.
//
// The readers and writers return false with a message in *error (which may be
// null) instead of throwing; *out is changed only on success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/panel_bmp_encoder.h"

namespace pic {

// An RGB picture: 0x00RRGGBB colours, row-major, top row first.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // width * height of them
};

// Panel geometry and the frame the panel driver receives: rows from the top,
// 3 bytes per pixel (red, green, blue), each a 6-bit value in its low bits.
constexpr int panel_width = 160;
constexpr int panel_height = 128;
constexpr size_t panel_frame_bytes = size_t{panel_width} * panel_height * 3;

// The panel BMP subset (tools/panel_bmp_encoder.h): a 54-byte header, then
// width * 3 bytes per row of blue, green, red, no row padding, the top row
// first with a positive height.

// Largest width or height, and largest number of pixels, that the readers
// accept and the operations make, so that a header (or a size asked for)
// cannot ask for gigabytes: a picture at the limit takes 64 MB.
constexpr int max_picture_side = 8192;
constexpr size_t max_picture_pixels = size_t{4096} * 4096;

// True when width x height is a picture size within both limits.
constexpr bool size_fits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= max_picture_side && height <= max_picture_side &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= max_picture_pixels;
}

// The largest factor magnify() takes for a panel frame.
constexpr int max_frame_magnification() {
  int factor = 1;
  while (size_fits(int64_t{panel_width} * (factor + 1), int64_t{panel_height} * (factor + 1)))
    ++factor;
  return factor;
}

// True when the image has a size that fits and exactly width * height pixels.
bool is_valid(const Image &img);

// Any PNG: palette, gray, 16-bit and interlaced files are turned into 8-bit
// RGB; an alpha channel (or a tRNS chunk) is composited on black.
bool read_png(const std::string &path, Image *out, std::string *error);
// An 8-bit RGB PNG, no alpha.
bool write_png(const std::string &path, const Image &img, std::string *error);
// The same PNG, into *out instead of a file.
bool encode_png_bytes(const Image &img, std::string *out, std::string *error);

// Checks the signature, the header fields (24 bits, no compression, positive
// sizes, a data offset inside the file) and that the file really holds
// width * height * 3 pixel bytes before anything is allocated for them.
bool read_panel_bmp(const std::string &path, Image *out, std::string *error);
// Encoded by the encoder the virtual hardware uses too (tools/panel_bmp_encoder.h).
bool write_panel_bmp(const std::string &path, const Image &img, std::string *error);
std::vector<uint8_t> encode_panel_bmp(const Image &img);  // empty if !is_valid(img)

// A 6-bit panel component as 8 bits: (v << 2) | (v >> 4), so 0 -> 0, 63 -> 255.
constexpr uint32_t expand6(uint32_t v) { return (v & 63) << 2 | (v & 63) >> 4; }

// A panel frame as a 160 x 128 picture; empty when size is not
// panel_frame_bytes. Bits above the low 6 of each byte are ignored.
Image frame_to_image(const uint8_t *frame, size_t size);

// Resampled to width x height: area averaging along an axis that shrinks,
// bilinear along one that grows. Empty if src or the size is not valid.
Image scale_to(const Image &src, int width, int height);

// Each pixel as a factor x factor block (crisp screenshots). Empty when the
// source is not valid or the result would exceed max_picture_side.
Image magnify(const Image &src, int factor);

// What the panel shows of each colour: every component cut to its top 6 bits
// and expanded again.
Image to_panel_colours(const Image &img);

}  // namespace pic
