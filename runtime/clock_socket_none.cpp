// The clock socket left out (UISVR_CLOCK_SOCKET_SUPPORT off: the terminal's
// own firmware, which no test or simulator drives): a server told to use
// one says so and ends, as it does when no controller listens.
#include <cstdlib>

#include "runtime/clock.h"
#include "runtime/runtime.h"

int clock_socket_start() {
  const char *path = getenv("UISVR_CLOCK_SOCKET");
  if (path == nullptr || *path == '\0') return 0;
  __debug_log(LOG_FAILED, __func__, __FILE_NAME__, __LINE__, "clock socket %s: this server is built without it", path);
  return -1;
}
