// Event packets from the server: the incremental parser and the waiting read.
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <cstdint>

#include <uisvr/uiclient.h>

namespace {

constexpr size_t READ_CHUNK = 4096;  // the server's packets fit one chunk

// The monotonic clock keeps a change of the system time from stretching or cutting short a wait.
int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parser

void uiclient_parser_feed(uiclient_parser *p, const void *data, size_t len) {
  if (p->broken) return;
  // Drop what has been taken out before growing the buffer.
  if (p->pos > 0) {
    p->buf.erase(0, p->pos);
    p->pos = 0;
  }
  p->buf.append(static_cast<const char *>(data), len);
}

int uiclient_parser_next(uiclient_parser *p, uiclient_event *out) {
  if (p->broken) {
    errno = EPROTO;
    return -1;
  }
  size_t avail = p->buf.size() - p->pos;
  if (avail < UICLIENT_HEADER) return 0;
  const char *head = p->buf.data() + p->pos;
  size_t length = 0;
  for (size_t i = 1; i < UICLIENT_HEADER; ++i) {
    // Only the four length digits are checked; a packet with any type letter is passed on to the
    // caller.
    if (head[i] < '0' || head[i] > '9') {
      p->broken = true;
      errno = EPROTO;
      return -1;
    }
    length = length * 10 + static_cast<size_t>(head[i] - '0');
  }
  // `pos` has not moved, so the next call reads the same header again once more bytes are in.
  if (avail - UICLIENT_HEADER < length) return 0;
  out->type = head[0];
  out->payload.assign(head + UICLIENT_HEADER, length);
  p->pos += UICLIENT_HEADER + length;
  if (p->pos == p->buf.size()) {
    p->buf.clear();
    p->pos = 0;
  }
  return 1;
}

size_t uiclient_parser_pending(const uiclient_parser *p) { return p->buf.size() - p->pos; }

// ---------------------------------------------------------------------------
// Waiting for a packet

int uiclient_read_event(int fd, uiclient_parser *p, uiclient_event *out, int timeout_ms) {
  // The deadline is fixed once, so interrupted polls and partial packets do not extend the wait;
  // -1 stands for no limit.
  const int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  char chunk[READ_CHUNK];
  for (;;) {
    // The parser comes first because an earlier recv may have brought several packets, and poll
    // would not report bytes already read.
    int r = uiclient_parser_next(p, out);
    if (r != 0) return r;

    int wait = -1;
    if (deadline >= 0) {
      int64_t left = deadline - now_ms();
      // With the time used up, poll still runs once without waiting, so data that has already
      // arrived is taken. This is also how a timeout of 0 works.
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd pfd{fd, POLLIN, 0};
    int ready = poll(&pfd, 1, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (ready == 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    if (pfd.revents & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    // A hang-up or socket error reported by poll also gets here, and recv turns it into 0 or an
    // errno. MSG_DONTWAIT keeps a blocking descriptor from holding the call past its deadline.
    ssize_t n = recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return -1;
    }
    if (n == 0) {
      // Complete packets were taken out at the top of the loop, so bytes still pending are part of
      // an unfinished one.
      if (uiclient_parser_pending(p) == 0) return 0;
      errno = EPROTO;  // the stream ended inside a packet
      return -1;
    }
    uiclient_parser_feed(p, chunk, static_cast<size_t>(n));
  }
}
