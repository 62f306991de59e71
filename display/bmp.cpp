#include "display/bmp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device.h"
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

int getBMPdata(bmp_info *info, const char *path, int header_only) {
  int fd = dev_open(path, O_RDONLY);
  if (fd < 0) {
    SVR_LOG(MODULE, LOG_NOTICE, "open %s failed! %m", path);
    return -1;
  }
  int data_offset = getImageInfo(fd, 10, 4);
  if (data_offset < 0) {
    printf("get image info failed!");  // fixed text: standard output, no newline
    dev_close(fd);
    return -1;
  }
  struct field {
    int32_t *into;
    int offset;
  };
  const field fields[] = {{&info->width, 18}, {&info->height, 22}, {&info->file_size, 2}, {&info->colours_used, 46}};
  for (const field &f : fields) {
    *f.into = getImageInfo(fd, f.offset, 4);
    if (*f.into < 0) {
      SVR_LOG(MODULE, LOG_NOTICE, "get image info failed!");
      dev_close(fd);
      return -1;
    }
  }
  int64_t size = static_cast<int64_t>(info->file_size) - data_offset;
  if (size <= 0) {
    SVR_LOG(MODULE, LOG_NOTICE, "bitmap size out of range");
    dev_close(fd);
    return -1;
  }
  // A damaged size field must not take the terminal's memory: allocate no
  // more than the file holds past the data offset.
  off_t end = dev_lseek(fd, 0, SEEK_END);
  int64_t held = end > data_offset ? end - data_offset : 0;
  if (size > held) size = held > 0 ? held : 1;
  dev_lseek(fd, data_offset, SEEK_SET);
  // Zeroed only when nothing is read into it; a read clears what it leaves.
  info->data = static_cast<uint8_t *>(header_only != 0 ? calloc(static_cast<size_t>(size), 1)
                                                       : malloc(static_cast<size_t>(size)));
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
  ssize_t got = dev_read(fd, info->data, static_cast<size_t>(size));
  // What a short read leaves unread is zero, as if the buffer had been
  // cleared first.
  if (got > 0 && got < size) memset(info->data + got, 0, static_cast<size_t>(size - got));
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
  // Blue, green, red become the panel's red, green and blue, six bits each.
  const uint8_t *in = win->image;
  uint8_t *out = win->pixels;
  for (size_t k = 0; k < covered; ++k, in += 3, out += 3) {
    out[0] = static_cast<uint8_t>(in[2] >> 2);
    out[1] = static_cast<uint8_t>(in[1] >> 2);
    out[2] = static_cast<uint8_t>(in[0] >> 2);
  }
  memset(out, 0, 3 * (count - covered));
  window_pixels_changed(win);
}

void load_image_to_window(const char *path, window *win) {
  if (win == nullptr) return;
  // The file is read on every load, since a picture rewritten in place can
  // keep its size and time stamps.
  bmp_info info{};
  if (getBMPdata(&info, path, 0) < 0) return;
  win->image = info.data;
  win->image_size = info.data_size;
  bm2sync(win);
  win->image = nullptr;
  win->image_size = 0;
  free(info.data);
  show_window(win);
}
