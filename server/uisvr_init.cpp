// Start-up: builds the server context and wires every callback. This is the
// top of the server; everything else lies below it.
#include "server/uisvr_init.h"

#include <fcntl.h>

#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "display/ac_window.h"
#include "keypad/dispatch.h"
#include "keypad/keymap.h"
#include "keypad/lcdctl.h"
#include "keypad/textentry.h"
#include "power/bl.h"
#include "power/oled.h"
#include "commands/command.h"
#include "core/log.h"
#include "core/uiconn.h"

namespace {

constexpr const char *MODULE = "uisvr";  // the server operations' source module (a fixed text)

uisvr_ctx *g_ctx = nullptr;

// The keypad and vendor variants: recorded, nothing depends on them.
void read_keypad_settings(uisvr_ctx *ctx) {
  const char *type = getsyscfg("KP_TYPE");
  ctx->kp_type = 0;
  // The whole string must match, so a missing key or "12" leaves 0, while "2" gives '2' - '0' = 2.
  if (type != nullptr && (strcmp(type, "1") == 0 || strcmp(type, "2") == 0)) ctx->kp_type = type[0] - '0';
  const char *venid = getsyscfg("VENID");
  ctx->venid_qmx = venid != nullptr && strcmp(venid, "qmx") == 0;
}

}  // namespace

uisvr_ctx *uisvr_context() { return g_ctx; }

int uisvr_init() {
  // calloc zeroes the context, so a field not assigned below starts as 0 or null.
  auto *ctx = static_cast<uisvr_ctx *>(calloc(1, sizeof(uisvr_ctx)));
  if (ctx == nullptr) {
    SVR_LOG_NOMEM(MODULE, "the server's context", sizeof(uisvr_ctx));
    return -1;
  }
  // Published before the steps that can fail, so uisvr_context() gives this context even after a
  // later -1.
  g_ctx = ctx;
  read_keypad_settings(ctx);

  int fd = unix_listen(-1, "/tmp/uisvr.0");
  if (fd < 0) {
    SVR_LOG(MODULE, LOG_FAILED, "FAILED");
    return -1;
  }
  ctx->listen_fd = fd;
  ctx->spare_fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Both uiconn handlers are in place before the listening socket is registered for reading.
  uiconn_set_command_handler(uiconn_process_cmd);
  uiconn_set_refresh_handler(oled_refresh);
  register_sock(ctx->listen_fd, SOCK_EV_READ, ctx, uisvr_listen_callback);

  ac_windows_init();

  ctx->kbd_fd = get_board()->keys_open();
  // A keypad that cannot be opened ends start-up here: the timers below are not created and
  // turn_on_backlight is not called.
  if (ctx->kbd_fd < 0) {
    SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    return -1;
  }
  register_sock(ctx->kbd_fd, SOCK_EV_READ, ctx, uisvr_keypad_callback);

  ctx->char_timer = create_timer(1000, ctx, char_input);
  oled_timer_init();
  ctx->backlight_auto = 1;
  ctx->backlight_timer = create_timer(30000, ctx, turn_off_backlight);
  // Called only once backlight_auto and backlight_timer are filled in, since it is handed the
  // context that holds them.
  turn_on_backlight(ctx);
  ctx->scroll_timer = create_timer(200, ctx, menu_scrolling);
  ctx->fcn_timer = create_timer(1500, ctx, fcn_pressed_timeout);
  return 0;
}
