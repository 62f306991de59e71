#include "display/bmp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/device.h"
#include "platform/log_write.h"
#include "core/log.h"

namespace {

constexpr const char *MODULE = "bmp";

}  // namespace

int getImageInfo(int fd, int offset, int size) {
  uint8_t bytes[4] = {};
  if (size < 1 || size > 4) return -1;
  dev_lseek(fd, offset, SEEK_SET);
  if (dev_read(fd, bytes, size) != size) {
    SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    return -1;
  }
  uint32_t value = 0;
  for (int k = size - 1; k >= 0; --k) value = (value << 8) | bytes[k];
  return static_cast<int>(value);
}

namespace {

// The messages of a picture read name getBMPdata, also when a window's load
// reads the picture itself (fixed texts).
#define PICTURE_LOG(level, ...) __debug_log((level), "getBMPdata", MODULE, __LINE__, __VA_ARGS__)

// The header bytes a picture's fields are read from: the last field ends
// at byte 50.
constexpr int HEADER_BYTES = 50;

// The little-endian 32-bit field at `offset` of the `got` header bytes
// read, as getImageInfo reads it from the file: -1 (after its message) when
// the file ends before the field's last byte.
int header_field(const uint8_t *header, ssize_t got, int offset) {
  if (got < offset + 4) {
    // Its message, as getImageInfo's own (a fixed text).
    __debug_log(LOG_SYSERR, "getImageInfo", MODULE, __LINE__, "SYS ERROR: %m");
    return -1;
  }
  const uint8_t *b = header + offset;
  return static_cast<int>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

}  // namespace

int open_picture(bmp_info *info, const char *path) {
  int fd = dev_open(path, O_RDONLY);
  if (fd < 0) {
    PICTURE_LOG(LOG_NOTICE, "open %s failed! %m", path);
    return -1;
  }
  // The header in one read; each field then comes out as a read of its own
  // at its offset would give it.
  uint8_t header[HEADER_BYTES];
  ssize_t got = dev_read(fd, header, sizeof(header));
  int data_offset = header_field(header, got, 10);
  if (data_offset < 0) {
    log_text(STDOUT_FILENO, "get image info failed!");  // fixed text: standard output, no newline
    dev_close(fd);
    return -1;
  }
  struct field {
    int32_t *into;
    int offset;
  };
  const field fields[] = {{&info->width, 18}, {&info->height, 22}, {&info->file_size, 2}, {&info->colours_used, 46}};
  for (const field &f : fields) {
    *f.into = header_field(header, got, f.offset);
    if (*f.into < 0) {
      PICTURE_LOG(LOG_NOTICE, "get image info failed!");
      dev_close(fd);
      return -1;
    }
  }
  int64_t size = static_cast<int64_t>(info->file_size) - data_offset;
  if (size <= 0) {
    PICTURE_LOG(LOG_NOTICE, "bitmap size out of range");
    dev_close(fd);
    return -1;
  }
  // A damaged size field must not take the terminal's memory: allocate no
  // more than the file holds past the data offset.
  off_t end = dev_lseek(fd, 0, SEEK_END);
  int64_t held = end > data_offset ? end - data_offset : 0;
  if (size > held) size = held > 0 ? held : 1;
  dev_lseek(fd, data_offset, SEEK_SET);
  info->data_size = static_cast<int32_t>(size);
  return fd;
}

void picture_to_panel(uint8_t *out, const uint8_t *in, size_t pixels) {
  for (size_t k = 0; k < pixels; ++k, in += 3, out += 3) {
    out[0] = static_cast<uint8_t>(in[2] >> 2);
    out[1] = static_cast<uint8_t>(in[1] >> 2);
    out[2] = static_cast<uint8_t>(in[0] >> 2);
  }
}

int read_into_window(int fd, int32_t size, window *win) {
  uint8_t piece[3 * 512];
  size_t count = static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  size_t covered = static_cast<size_t>(size) / 3 < count ? static_cast<size_t>(size) / 3 : count;
  size_t left = static_cast<size_t>(size), done = 0;
  bool ended = false;  // a read came back short: the rest is zero
  for (bool first = true; first || done < covered; first = false) {
    size_t want = left < sizeof(piece) ? left : sizeof(piece);
    ssize_t got = ended ? 0 : dev_read(fd, piece, want);
    if (first && got <= 0) {
      PICTURE_LOG(LOG_SYSERR, "SYS ERROR: %m");
      return -1;
    }
    size_t have = got > 0 ? static_cast<size_t>(got) : 0;
    if (have < want) {
      memset(piece + have, 0, want - have);
      ended = true;
    }
    size_t n = want / 3 < covered - done ? want / 3 : covered - done;
    picture_to_panel(win->pixels + 3 * done, piece, n);
    done += n;
    left -= want;
  }
  memset(win->pixels + 3 * covered, 0, 3 * (count - covered));
  window_pixels_changed(win);
  return 0;
}

int getBMPdata(bmp_info *info, const char *path, int header_only) {
  int fd = open_picture(info, path);
  if (fd < 0) return -1;
  size_t size = static_cast<size_t>(info->data_size);
  info->data_size = 0;
  // Zeroed only when nothing is read into it; a read clears what it leaves.
  info->data = static_cast<uint8_t *>(header_only != 0 ? calloc(size, 1) : malloc(size));
  if (info->data == nullptr) {
    SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    dev_close(fd);
    return -1;
  }
  info->data_size = static_cast<int32_t>(size);
  if (header_only != 0) {
    dev_close(fd);
    return 0;
  }
  ssize_t got = dev_read(fd, info->data, size);
  // What a short read leaves unread is zero, as if the buffer had been
  // cleared first.
  if (got > 0 && static_cast<size_t>(got) < size) memset(info->data + got, 0, size - static_cast<size_t>(got));
  if (got <= 0) {
    SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    free(info->data);
    info->data = nullptr;
    info->data_size = 0;
    dev_close(fd);
    return -1;
  }
  dev_close(fd);
  return 0;
}

namespace {

// Pixels of the window that `image_size` picture bytes cover.
size_t covered_pixels(const window *win, const uint8_t *image, int32_t image_size) {
  size_t count = static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  size_t covered = image != nullptr && image_size > 0 ? static_cast<size_t>(image_size) / 3 : 0;
  return covered < count ? covered : count;
}

}  // namespace

void bm2sync(window *win) {
  if (win->pixels == nullptr) return;
  size_t count = static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  size_t covered = covered_pixels(win, win->image, win->image_size);
  picture_to_panel(win->pixels, win->image, covered);
  memset(win->pixels + 3 * covered, 0, 3 * (count - covered));
  window_pixels_changed(win);
}

void load_image_to_window(const char *path, window *win) {
  if (win == nullptr) return;
  // The file is read on every load, since a picture rewritten in place can
  // keep its size and time stamps; its pixel data go into the window a
  // piece at a time, with no buffer of the whole picture.
  bmp_info info{};
  int fd = open_picture(&info, path);
  if (fd < 0) return;
  int rc = win->pixels != nullptr ? read_into_window(fd, info.data_size, win) : 0;
  dev_close(fd);
  if (rc == 0) show_window(win);
}
