// A Linux frame buffer as the panel: geometry and pixel format from the
// kernel, the frame converted (fb_convert.h) into the mapped memory, only
// the rows that changed, and a flush for frame buffers that send their
// pages to the panel lazily (deferred I/O, the DRM drivers' emulation).
#include "board/fbdev.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/fb_convert.h"
#include "core/log.h"

namespace {

constexpr const char *MODULE = "fbdev";

struct fbdev_state {
  char path[256];                    // the device
  const fbdev_backlight *backlight;  // the backlight class device, or null
  fb_plan bright, dim;               // conversions at full and at dimmed colours
  uint8_t *visible;                  // the visible area's first byte in the mapped frame buffer
  uint8_t *shown;                    // the last frame written (FRAME_BYTES), to find the changed rows
  bool have_shown;                   // `shown` holds a frame
  bool dimmed;                       // the dim step is in force
  bool blanked;                      // the off step is in force
};

fbdev_state fb;

bool colours_dim() { return fb.backlight == nullptr || !fb.backlight->can_dim; }

const fb_plan &current_plan() { return fb.dimmed && colours_dim() ? fb.dim : fb.bright; }

// Writes the frame's rows that changed since the last (every row with
// `all`), tells a lazy frame buffer to flush, and traces what was written.
void show(int fd, const uint8_t *frame, bool all) {
  uint32_t rows = 0;
  const uint8_t *previous = all || !fb.have_shown ? nullptr : fb.shown;
  size_t bytes = fb_convert(current_plan(), frame, previous, fb.visible, &rows);
  if (frame != fb.shown) memcpy(fb.shown, frame, FRAME_BYTES);
  fb.have_shown = true;
  // Deferred I/O sends the touched pages now; a frame buffer that is shown
  // straight from memory has nothing to flush (EINVAL).
  if (rows != 0) fsync(fd);
  SVR_LOG(MODULE, LOG_TRACE, "fbdev: frame: %u rows, %zu bytes", rows, bytes);
}

int blank(int fd, bool on) {
  if (fb.blanked == on) return 0;
  fb.blanked = on;
  int result = ioctl(fd, FBIOBLANK, on ? FB_BLANK_POWERDOWN : FB_BLANK_UNBLANK);
  // A frame buffer without blanking still goes dark through its backlight.
  if (result < 0 && errno != EINVAL) SVR_LOG(MODULE, LOG_SYSERR, "%s: FBIOBLANK: %m", fb.path);
  if (fb.backlight != nullptr) fb.backlight->blank(on ? 1 : 0);
  return 0;
}

int set_dim(int fd, bool on) {
  if (fb.dimmed == on) return 0;
  fb.dimmed = on;
  if (!colours_dim()) return fb.backlight->dim(on ? 1 : 0);
  if (fb.have_shown) show(fd, fb.shown, true);
  return 0;
}

int fbdev_open() {
  int fd = open(fb.path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    SVR_LOG(MODULE, LOG_SYSERR, "%s: %m", fb.path);
    return -1;
  }
  fb_var_screeninfo var{};
  fb_fix_screeninfo fix{};
  if (ioctl(fd, FBIOGET_VSCREENINFO, &var) < 0 || ioctl(fd, FBIOGET_FSCREENINFO, &fix) < 0) {
    SVR_LOG(MODULE, LOG_SYSERR, "%s: not a frame buffer: %m", fb.path);
    close(fd);
    return -1;
  }
  fb_format format{var.xres,
                   var.yres,
                   fix.line_length,
                   var.bits_per_pixel,
                   {var.red.offset, var.red.length},
                   {var.green.offset, var.green.length},
                   {var.blue.offset, var.blue.length}};
  const char *why = nullptr;
  if (fix.type != FB_TYPE_PACKED_PIXELS || (fix.visual != FB_VISUAL_TRUECOLOR && fix.visual != FB_VISUAL_DIRECTCOLOR))
    why = "not a packed true-colour frame buffer";
  if (why == nullptr) why = fb_make_plan(format, false, &fb.bright);
  if (why == nullptr) fb_make_plan(format, true, &fb.dim);
  // The visible area must lie inside the memory (in 64 bits, so that a
  // driver's nonsense cannot wrap around).
  uint64_t offset = static_cast<uint64_t>(var.yoffset) * fix.line_length +
                    static_cast<uint64_t>(var.xoffset) * (var.bits_per_pixel / 8);
  uint64_t needed = offset + static_cast<uint64_t>(var.yres) * fix.line_length;
  if (why == nullptr && fix.smem_len < needed) why = "its memory is smaller than its visible area";
  if (why != nullptr) {
    SVR_LOG(MODULE, LOG_FAILED, "%s: %ux%u, %u bits a pixel: %s", fb.path, var.xres, var.yres, var.bits_per_pixel, why);
    close(fd);
    errno = EINVAL;
    return -1;
  }
  void *map = mmap(nullptr, fix.smem_len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  fb.shown = static_cast<uint8_t *>(malloc(FRAME_BYTES));
  if (map == MAP_FAILED || fb.shown == nullptr) {
    SVR_LOG(MODULE, LOG_SYSERR, "%s: mmap: %m", fb.path);
    if (map != MAP_FAILED) munmap(map, fix.smem_len);
    close(fd);
    return -1;
  }
  fb.visible = static_cast<uint8_t *>(map) + offset;
  // Black around the frame; then the panel on.
  for (uint32_t y = 0; y < var.yres; ++y) memset(fb.visible + static_cast<size_t>(y) * fix.line_length, 0, format.xres * (var.bits_per_pixel / 8));
  fsync(fd);
  fb.blanked = true;
  blank(fd, false);
  SVR_LOG(MODULE, LOG_NOTICE, "%s: %ux%u, %u bits a pixel, the frame at %ux scale from (%u, %u)", fb.path, var.xres,
          var.yres, var.bits_per_pixel, fb.bright.scale, fb.bright.left, fb.bright.top);
  return fd;
}

int fbdev_default(int) { return 0; }

int fbdev_frame(int fd, const uint8_t *frame) {
  if (fb.visible == nullptr) {
    errno = EBADF;
    return -1;
  }
  show(fd, frame, false);
  return 0;
}

int fbdev_step(int fd, int step) {
  if (fb.visible == nullptr) {
    errno = EBADF;
    return -1;
  }
  switch (step) {
    case PANEL_OFF:
      return blank(fd, true);
    case PANEL_ON:
      return blank(fd, false);
    case PANEL_DIM:
      return set_dim(fd, true);
    default:
      blank(fd, false);
      return set_dim(fd, false);
  }
}

}  // namespace

void fbdev_panel(board *b, const char *path, const fbdev_backlight *backlight) {
  strncpy(fb.path, path, sizeof(fb.path) - 1);
  fb.backlight = backlight;
  b->panel_open = fbdev_open;
  b->panel_default = fbdev_default;
  b->panel_frame = fbdev_frame;
  b->panel_step = fbdev_step;
}
