// The terminal's own devices: the OLED panel driver /dev/glcd, the keypad
// /dev/kbd and the backlight's line of /dev/gpio. This file alone knows the
// panel's requests.
#include "board/terminal.h"

#include <fcntl.h>

#include "platform/device.h"
#include "platform/log_write.h"

namespace {

// Panel driver requests.
enum {
  OLED_REQ_POWER = 2,         // int32: 1 display on, 0 off
  OLED_REQ_START_LINE = 8,    // int32 0, before each frame
  OLED_REQ_FRAME_MODE = 12,   // plain value 1, before each frame
  OLED_REQ_DOT_CURRENT = 14,  // three uint32 levels
  OLED_REQ_AREA = 161,        // four int32: first and last column, first and last row
};

// Dot-current levels, one per colour channel, in the driver's order.
constexpr uint32_t DOT_BRIGHT[3] = {0xAB, 0x4A, 0xCB};
constexpr uint32_t DOT_DIM[3] = {0x11, 0x11, 0x11};

// The GPIO driver's request and record: line number, value, padding.
constexpr unsigned long GPIO_REQ_SET = 1;
constexpr int32_t BACKLIGHT_LINE = 7;
struct gpio_set {
  int32_t line;
  uint8_t value;
  uint8_t pad[3];
};
static_assert(sizeof(gpio_set) == 8);

int glcd_fd = -1;  // /dev/glcd as opened, for the requests that name no descriptor
int gpio_fd = -1;  // /dev/gpio, opened on first use; -1 until then

int glcd_open() {
  glcd_fd = dev_open("/dev/glcd", O_RDWR);
  return glcd_fd;
}

int glcd_default(int fd) {
  // Deliberately the other order than a frame's (last row, then last
  // column), and the area on the descriptor opened first: the panel has
  // always been set up so; every frame sends its own area. Do not swap.
  int32_t block[5] = {0, 0, FRAME_HEIGHT - 1, 0, FRAME_WIDTH - 1};
  dev_ioctl(glcd_fd, OLED_REQ_AREA, &block[1], 4 * sizeof(int32_t));
  if (dev_ioctl(fd, OLED_REQ_START_LINE, &block[0], sizeof(int32_t)) < 0) log_print(STDERR_FILENO, "ioctl %m\n");
  return 0;
}

int glcd_frame(int fd, const uint8_t *frame) {
  int32_t block[5] = {0, 0, FRAME_WIDTH - 1, 0, FRAME_HEIGHT - 1};
  dev_ioctl(fd, OLED_REQ_AREA, &block[1], 4 * sizeof(int32_t));
  if (dev_ioctl(fd, OLED_REQ_START_LINE, &block[0], sizeof(int32_t)) < 0) log_print(STDERR_FILENO, "ioctl %m\n");
  if (dev_ioctl_value(fd, OLED_REQ_FRAME_MODE, 1) < 0) log_print(STDERR_FILENO, "ioctl %m\n");
  if (dev_write(fd, frame, FRAME_BYTES) < 0) {
    log_print(STDERR_FILENO, "write oled failed: %m\n");
    return -1;
  }
  return 0;
}

int glcd_step(int fd, int step) {
  if (step == PANEL_ON || step == PANEL_OFF) {
    int32_t on = step == PANEL_ON ? 1 : 0;
    return dev_ioctl(fd, OLED_REQ_POWER, &on, sizeof(on));
  }
  uint32_t levels[3];
  const uint32_t *set = step == PANEL_BRIGHT ? DOT_BRIGHT : DOT_DIM;
  for (int k = 0; k < 3; ++k) levels[k] = set[k];
  return dev_ioctl(fd, OLED_REQ_DOT_CURRENT, levels, sizeof(levels));
}

int kbd_open() { return dev_open("/dev/kbd", O_RDONLY); }

ssize_t kbd_read(int fd, uint8_t *scan) { return dev_read(fd, scan, 1); }

int gpio_backlight(uint8_t on) {
  if (gpio_fd < 0) {
    gpio_fd = dev_open("/dev/gpio", O_RDWR);
    if (gpio_fd < 0) return BACKLIGHT_NO_DEVICE;
  }
  gpio_set request{BACKLIGHT_LINE, on, {0, 0, 0}};
  return dev_ioctl(gpio_fd, GPIO_REQ_SET, &request, sizeof(request)) < 0 ? BACKLIGHT_REFUSED : 0;
}

}  // namespace

void terminal_panel(board *b) {
  b->panel_open = glcd_open;
  b->panel_default = glcd_default;
  b->panel_frame = glcd_frame;
  b->panel_step = glcd_step;
}

void terminal_keys(board *b) {
  b->keys_open = kbd_open;
  b->keys_read = kbd_read;
  b->keys_lost = nullptr;
}

void terminal_backlight(board *b) { b->backlight = gpio_backlight; }
