// Debug log calls of the server: the level, the calling function, the source
// module and the line go with every message. A text printed as it stands,
// without them, is log_print's (platform/log_write.h).
#pragma once

#include "runtime/runtime.h"

#define SVR_LOG(module, level, ...) __debug_log((level), __func__, (module), __LINE__, __VA_ARGS__)
