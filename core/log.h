// The server's log: SVR_LOG's messages carry the level, the calling
// function, the source module and the line; a text printed as it stands,
// without them and never filtered, is log_print's or log_text's
// (platform/log_write.h, included here so that every user of the log has
// both).
#pragma once

#include "platform/log_write.h"
#include "runtime/runtime.h"

#define SVR_LOG(module, level, ...) __debug_log((level), __func__, (module), __LINE__, __VA_ARGS__)
