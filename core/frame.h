// Reading command frames: a letter, four length characters, the payload.
//
// Client sockets are non-blocking and a frame may arrive in any number of
// pieces. The connection keeps how far its current frame has come; each call
// carries it on with what the socket holds and never reads beyond the frame,
// so that whatever follows stays in the socket for the next call.
#pragma once

#include "core/uisvr.h"

enum frame_result {
  FRAME_WAIT,    // nothing more to read now (a frame may have run)
  FRAME_FAILED,  // the read failed; logged
  FRAME_EOF,     // the client closed; a frame under way has run
};

// Runs a complete frame: the payload is in conn->frame_payload, which the
// handler may take over (setting the field to null).
using frame_handler = void (*)(uiconn_rec *conn, int letter);

// Reads on conn->fd for the current frame and runs `handler` once it is
// complete, or with what arrived when the client closed. At most one frame
// runs per call.
//   - A length that reads as negative drops the frame (logged); nothing of
//     the stream is skipped for it.
//   - A payload buffer that cannot be allocated drops the frame (logged); its
//     payload bytes are read and discarded, so the next frame starts right.
frame_result uiconn_read_frame(uiconn_rec *conn, frame_handler handler);

// Releases the frame in progress, if any.
void uiconn_frame_reset(uiconn_rec *conn);
