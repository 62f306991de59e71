// Client commands: what a complete command frame does.
#pragma once

#include "core/uisvr.h"

// Runs the command `letter` whose frame has just been read: the payload is in
// conn->frame_payload (frame_length + PAYLOAD_SLACK bytes, zero-filled,
// frame_got of them arrived). The command may take the buffer over (setting
// the field to null), for instance as the connection's text; whatever it
// leaves there is released by the caller.
void uiconn_process_cmd(uiconn_rec *conn, int letter);
