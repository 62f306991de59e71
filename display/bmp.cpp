#include "display/bmp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device.h"
#include "server/log.h"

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
    printf("get image info failed!");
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
  info->data = static_cast<uint8_t *>(malloc(static_cast<size_t>(size)));
  if (info->data == nullptr) {
    SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    dev_close(fd);
    return -1;
  }
  memset(info->data, 0, static_cast<size_t>(size));
  info->data_size = static_cast<int32_t>(size);
  if (header_only != 0) {
    dev_close(fd);
    return 0;
  }
  ssize_t got = dev_read(fd, info->data, static_cast<size_t>(size));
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

void bm2sync(window *win) {
  size_t count = static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
  size_t covered = win->image != nullptr && win->image_size > 0 ? static_cast<size_t>(win->image_size) / 3 : 0;
  if (covered > count) covered = count;
  const uint8_t *p = win->image;
  for (size_t k = 0; k < covered; ++k, p += 3) win->pixels[k] = p[0] | (p[1] << 8) | (p[2] << 16);
  for (size_t k = covered; k < count; ++k) win->pixels[k] = 0;
  window_pixels_changed(win);
}

namespace {

// A picture file's identity and version: the same value means the same
// bytes, as far as the file system can tell.
uint64_t file_key(const struct stat &st) {
  uint64_t key = static_cast<uint64_t>(st.st_ino) * 0x9E3779B97F4A7C15ull;
  key ^= static_cast<uint64_t>(st.st_dev) + (key << 6) + (key >> 2);
  key ^= static_cast<uint64_t>(st.st_size) + (key << 6) + (key >> 2);
  key ^= static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  return key;
}

}  // namespace

void load_image_to_window(const char *path, window *win) {
  if (win == nullptr) return;
  // The title picture is loaded again for every screen: when the window
  // still holds what this very file gave it, the file need not be read and
  // converted again to show the same pixels.
  struct stat st{};
  bool known = dev_stat(path, &st) == 0;
  if (known && win->loaded_path != nullptr && win->panel != nullptr && strcmp(win->loaded_path, path) == 0 &&
      win->loaded_key == file_key(st)) {
    show_window(win);
    return;
  }
  bmp_info info{};
  if (getBMPdata(&info, path, 0) < 0) return;
  win->image = info.data;
  win->image_size = info.data_size;
  bm2sync(win);
  free(info.data);
  win->image = nullptr;
  win->image_size = 0;
  window_panel(win);
  if (known) {
    win->loaded_path = strdup(path);
    win->loaded_key = file_key(st);
  }
  show_window(win);
}
