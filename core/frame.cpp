#include "core/frame.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/log.h"

namespace {

constexpr const char *MODULE = "uisvr";  // the server operations' source module (a fixed text)

// The length characters as atoi reads them: white space, a sign, digits up
// to the first other character or the end of what arrived.
int frame_length_of(const uiconn_rec *conn) {
  char digits[FRAME_LENGTH_DIGITS + 1] = {};
  int got = conn->frame_head_got - 1;
  if (got > 0) memcpy(digits, conn->frame_head + 1, got);
  return atoi(digits);
}

bool alloc_payload(uiconn_rec *conn, int length) {
  conn->frame_length = length;
  conn->frame_got = 0;
  conn->frame_payload = static_cast<char *>(calloc(static_cast<size_t>(length) + PAYLOAD_SLACK, 1));
  return conn->frame_payload != nullptr;
}

void frame_run(uiconn_rec *conn, frame_handler handler) {
  handler(conn, static_cast<unsigned char>(conn->frame_head[0]));
  uiconn_frame_reset(conn);
}

// The head is complete: makes ready for the payload, or drops the frame.
void frame_start_payload(uiconn_rec *conn) {
  int length = frame_length_of(conn);
  if (length < 0) {
    SVR_LOG(MODULE, LOG_FAILED, "frame '%c' with length %d dropped", conn->frame_head[0], length);
    uiconn_frame_reset(conn);
    return;
  }
  if (!alloc_payload(conn, length)) {
    SVR_LOG_NOMEM(MODULE, "a frame's payload", static_cast<size_t>(length) + PAYLOAD_SLACK);
    conn->frame_state = FRAME_SKIP;
    return;
  }
  conn->frame_state = FRAME_PAYLOAD;
}

// The client closed: a frame under way runs with what arrived. Closed inside
// the head, the length is what its characters say and the payload is empty.
void frame_end_of_file(uiconn_rec *conn, frame_handler handler) {
  if (conn->frame_state == FRAME_HEAD && conn->frame_head_got > 0) {
    int length = frame_length_of(conn);
    if (length >= 0 && alloc_payload(conn, length)) frame_run(conn, handler);
  } else if (conn->frame_state == FRAME_PAYLOAD) {
    frame_run(conn, handler);
  }
  uiconn_frame_reset(conn);
}

}  // namespace

void uiconn_frame_reset(uiconn_rec *conn) {
  free(conn->frame_payload);
  conn->frame_payload = nullptr;
  conn->frame_state = FRAME_HEAD;
  conn->frame_head_got = 0;
  conn->frame_length = 0;
  conn->frame_got = 0;
}

frame_result uiconn_read_frame(uiconn_rec *conn, frame_handler handler) {
  for (;;) {
    ssize_t n;
    if (conn->frame_state == FRAME_HEAD) {
      n = read(conn->fd, conn->frame_head + conn->frame_head_got, FRAME_HEADER - conn->frame_head_got);
    } else if (conn->frame_state == FRAME_PAYLOAD) {
      n = read(conn->fd, conn->frame_payload + conn->frame_got, conn->frame_length - conn->frame_got);
    } else {
      char scrap[512];
      size_t left = static_cast<size_t>(conn->frame_length - conn->frame_got);
      n = read(conn->fd, scrap, left < sizeof(scrap) ? left : sizeof(scrap));
    }
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return FRAME_WAIT;
      SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
      if (conn->frame_state != FRAME_HEAD) uiconn_frame_reset(conn);  // the frame is abandoned
      return FRAME_FAILED;
    }
    if (n == 0) {
      frame_end_of_file(conn, handler);
      return FRAME_EOF;
    }
    if (conn->frame_state == FRAME_HEAD) {
      conn->frame_head_got += static_cast<int>(n);
      if (conn->frame_head_got < FRAME_HEADER) return FRAME_WAIT;
      frame_start_payload(conn);
      if (conn->frame_state == FRAME_HEAD) return FRAME_WAIT;  // dropped
    } else {
      conn->frame_got += static_cast<int>(n);
    }
    if (conn->frame_got == conn->frame_length) {
      if (conn->frame_state == FRAME_PAYLOAD)
        frame_run(conn, handler);
      else
        uiconn_frame_reset(conn);
      return FRAME_WAIT;
    }
  }
}
