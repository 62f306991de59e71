#include "power/bl.h"

#include <fcntl.h>

#include "platform/device.h"
#include "core/log.h"

namespace {

int bl_fd = -1;  // /dev/gpio, opened on first use; -1 until then

constexpr const char *MODULE = "bl";
constexpr unsigned long GPIO_REQ_SET = 1;
constexpr int32_t BACKLIGHT_LINE = 7;

// The GPIO driver's record: line number, value, padding.
struct gpio_set {
  int32_t line;
  uint8_t value;
  uint8_t pad[3];
};
static_assert(sizeof(gpio_set) == 8);

}  // namespace

int back_light(uint8_t on) {
  if (bl_fd < 0) {
    bl_fd = dev_open("/dev/gpio", O_RDWR);
    if (bl_fd < 0) {
      SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
      return -1;
    }
  }
  gpio_set request{BACKLIGHT_LINE, on, {0, 0, 0}};
  if (dev_ioctl(bl_fd, GPIO_REQ_SET, &request, sizeof(request)) < 0) {
    SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    return -1;
  }
  return 0;
}

void turn_on_backlight(uisvr_ctx *ctx) {
  if (ctx->backlight_auto != 0) back_light(1);
}

void turn_off_backlight(void *context) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  if (ctx->backlight_auto != 0) back_light(0);
}
