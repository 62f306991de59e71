#include "keypad/dispatch.h"

#include <cstdint>

#include "platform/device.h"
#include "server/log.h"
#include "server/uisvr.h"

void uisvr_keypad_callback(void *context, int events) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  uint8_t scan;
  ssize_t n = (events & SOCK_EV_READ) ? dev_read(ctx->kbd_fd, &scan, 1) : 0;
  if (n == 0 || (n < 0 && (events & SOCK_EV_HANGUP))) {
    // The keypad device went away (a virtual keypad that closed): stop
    // watching it rather than be woken for it without end.
    SVR_LOG("uisvr", LOG_SYSERR, "keypad device closed");
    unregister_sock(ctx->kbd_fd, ctx, uisvr_keypad_callback);
    return;
  }
  // Keys are not dispatched yet.
}
