// Picture files: the input is the file. getBMPdata reads it with and without
// the pixel data, then load_image_to_window puts it into each long-lived
// window, at their real sizes (the whole screen, the title bar, the volume
// box, the two title icons).
//
// Checked: a picture that reads never gets a buffer larger than the file
// holds past its data offset (at least one byte), the header-only buffer
// comes zeroed, and a picture that does not read leaves a window as it was.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/bmp.h"
#include "display/title.h"
#include "display/window.h"
#include "fuzz/display_root.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr const char *PICTURE = "/usr/etc/icon/fuzz.bmp";

void write_picture(const uint8_t *data, size_t size) {
  static const std::string path = fuzz::display_root() + PICTURE;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, data, size) == static_cast<ssize_t>(size));
  close(fd);
}

// The data offset field as the reader takes it, or -1 for a file too short.
int64_t data_offset(const uint8_t *data, size_t size) {
  if (size < 14) return -1;
  uint32_t v = data[10] | data[11] << 8 | data[12] << 16 | static_cast<uint32_t>(data[13]) << 24;
  return static_cast<int32_t>(v);
}

void check_read(const bmp_info &info, const uint8_t *data, size_t size, bool header_only) {
  FUZZ_CHECK(info.data != nullptr && info.data_size > 0);
  int64_t held = static_cast<int64_t>(size) - data_offset(data, size);
  FUZZ_CHECK(info.data_size <= std::max<int64_t>(held, 1));
  if (header_only)
    for (int32_t k = 0; k < info.data_size; ++k) FUZZ_CHECK(info.data[k] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  if (fuzz::runs_inputs(*argc, *argv)) fuzz::display_root();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::display_root();
  write_picture(data, size);

  bool reads = false;
  for (int header_only = 1; header_only >= 0; --header_only) {
    bmp_info info{};
    int rc = getBMPdata(&info, PICTURE, header_only);
    FUZZ_CHECK(rc == 0 || rc == -1);
    if (rc == 0) {
      check_read(info, data, size, header_only != 0);
      free(info.data);
    }
    if (header_only == 0) reads = rc == 0;
  }

  for (window *win : {get_root(), get_title_window(), get_vol_window(), get_mute_window(), get_pending_window()}) {
    size_t bytes = PIXEL_BYTES * static_cast<size_t>(win->width) * static_cast<size_t>(win->height);
    std::vector<uint8_t> before;
    if (!reads) before.assign(win->pixels, win->pixels + bytes);
    load_image_to_window(PICTURE, win);
    FUZZ_CHECK(win->image == nullptr && win->image_size == 0);
    if (!reads) FUZZ_CHECK(memcmp(before.data(), win->pixels, bytes) == 0);
  }
  return 0;
}
