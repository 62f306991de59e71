// Start-up of the server: the context, the listening socket, the display,
// the keypad, the timers and every callback.
#pragma once

#include "core/uisvr.h"

// 0 on success, -1 when start-up stopped part way (what was registered
// before the failure keeps being served).
int uisvr_init();

// The context made by the last uisvr_init, or null.
uisvr_ctx *uisvr_context();
