#include "server/command.h"

void uiconn_process_cmd(uiconn_rec *, int) {
  // No commands yet: every payload is discarded.
}
