// Picture files: the BMP subset the panel's pictures use, and loading one
// into a window.
//
// Read from the header: file size (offset 2), pixel data offset (10), width
// (18), height (22), colours used (46). The pixel data are 24-bit blue,
// green, red, rows of the window's width with no padding, the top row first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/window.h"

struct bmp_info {
  int32_t width;         // header field at offset 18
  int32_t height;        // header field at offset 22
  int32_t file_size;     // header field at offset 2
  int32_t colours_used;  // header field at offset 46
  uint8_t *data;         // pixel bytes (malloc'd, released by the caller)
  int32_t data_size;     // bytes at `data`
};

// `size` (1 to 4) bytes at `offset` as a little-endian number; -1 when the
// file is shorter (a value with the top bit set also comes back negative).
int getImageInfo(int fd, int offset, int size);

// Reads the picture at `path` into `info`; 0 or -1. With `header_only` the
// data buffer is allocated and zeroed but not read. The buffer never gets
// larger than the pixel data the file really holds, whatever its size field
// says.
int getBMPdata(bmp_info *info, const char *path, int header_only);

// The steps of a load, for loads that handle the pixel data themselves (the
// title bar's):
//
// open_picture opens the picture at `path` as getBMPdata does, reads its
// header into `info` and sets info->data_size to the bytes of pixel data to
// read (never more than the file holds past the data offset); the
// descriptor, positioned at the data, or -1 after the message.
int open_picture(bmp_info *info, const char *path);

// read_into_window reads `size` bytes of pixel data from `fd` straight into
// the window's pixels, a piece at a time: what the data do not cover is
// black, and what a short read leaves unread counts as zero bytes. -1 after
// the message when nothing could be read; the window is then as it was.
int read_into_window(int fd, int32_t size, window *win);

// picture_to_panel converts `pixels` picture pixels (blue, green, red) into
// the panel's format (red, green, blue, six bits each).
void picture_to_panel(uint8_t *out, const uint8_t *in, size_t pixels);

// Converts win->image (image_size bytes) into the window's pixels; pixels
// the picture does not cover become black.
void bm2sync(window *win);

// Loads the picture at `path` into the window and shows it; on a failed read
// the window stays as it was.
void load_image_to_window(const char *path, window *win);
