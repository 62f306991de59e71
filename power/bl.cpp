// The backlight switch. The switch goes to the board's backlight
// (board/board.h): on the terminal line 7 of /dev/gpio, opened on its first
// use and kept open; on another board the backlight class device that
// UISVR_BACKLIGHT names.
#include "power/bl.h"

#include "board/board.h"
#include "core/log.h"

namespace {

constexpr const char *MODULE = "bl";

}  // namespace

// Switches the line. The two failures are told apart in the log by the line
// of the call that logs them: the line is part of every debug-log line, and
// readers of the terminal's logs match on it, so both calls stay on the
// lines they have always had. Either way the caller goes on: the panel and
// the keys do not depend on the backlight.
//
// A device that cannot be opened is tried again on the next switch, since
// a missing node may yet appear; a request the device refused is asked
// again on the next switch too.
int back_light(uint8_t on) {
  int result = get_board()->backlight(on);
  if (result == 0) return 0;
  if (result == BACKLIGHT_NO_DEVICE) {
    // Not opened: the next switch tries again.
    SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    return -1;
  }
  // BACKLIGHT_REFUSED: the device is there and said no (a line it does not
  // have, a backlight class file it would not take); the request is not
  // repeated now, the next switch sends it again.
  SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
  return -1;
}

void turn_on_backlight(uisvr_ctx *ctx) {
  if (ctx->backlight_auto != 0) back_light(1);
}

void turn_off_backlight(void *context) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  if (ctx->backlight_auto != 0) back_light(0);
}
