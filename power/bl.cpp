#include "power/bl.h"

#include "board/board.h"
#include "core/log.h"

namespace {

constexpr const char *MODULE = "bl";

}  // namespace

int back_light(uint8_t on) {
  if (get_board()->backlight(on) < 0) {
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
