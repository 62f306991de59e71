// Client connections and their output queues.
//
// Client sockets are non-blocking, so no client can stall the server: a
// frame that arrives in pieces is carried on by later readable events
// (core/frame.h). At most one frame is read per readable event; the
// level-triggered loop brings the next.
//
// While packets are queued the socket is watched for writability alone, so
// the client's further commands wait until its replies are out. One packet is
// written per writable event; a packet written in part keeps its place at the
// head and resumes at the next writable event.
#include "core/uiconn.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/frame.h"
#include "core/log.h"
#include "core/packet.h"

namespace {

constexpr const char *MODULE = "uisvr";  // the server operations' source module (a fixed text)

void discard_frame(uiconn_rec *, int) {}

frame_handler g_command = discard_frame;
refresh_handler g_refresh = nullptr;

bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

uint16_t block_length(const uint8_t *block) {
  uint16_t len;
  memcpy(&len, block, sizeof(len));
  return len;
}

// Writes (the rest of) the oldest packet with one write.
void uiconn_write_next(uiconn_rec *conn) {
  if (conn->out_block == nullptr) {
    conn->out_block = static_cast<uint8_t *>(dataqueue_getnext(&conn->outq));
    conn->out_done = 0;
  }
  uint8_t *block = conn->out_block;
  int len = block_length(block);
  ssize_t n = send(conn->fd, block + sizeof(uint16_t) + conn->out_done, len - conn->out_done, MSG_NOSIGNAL);
  if (n < 0 && would_block()) return;
  if (n < 0) {
    SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
  } else {
    conn->out_done += static_cast<int>(n);
    if (conn->out_done < len) return;
  }
  conn->out_bytes -= len;
  free(block);
  conn->out_block = nullptr;
  conn->out_done = 0;
}

}  // namespace

void uiconn_set_command_handler(frame_handler handler) { g_command = handler != nullptr ? handler : discard_frame; }

void uiconn_set_refresh_handler(refresh_handler handler) { g_refresh = handler; }

namespace {

int connection_count(const uisvr_ctx *ctx) {
  int n = 0;
  for (const uiconn_rec *c = ctx->fg_conn; c != nullptr; c = c->next) n++;
  return n;
}

// Closes a client it will not serve, logging the first of an episode only:
// a client that reconnects in a loop must not fill the log.
void refuse_client(uisvr_ctx *ctx, int fd, const char *why) {
  close(fd);
  if (ctx->refused++ == 0) SVR_LOG(MODULE, LOG_FAILED, "refusing new clients: %s", why);
}

// With no descriptor left a pending client would stay in the backlog and the
// level-triggered loop would report it on every turn: the spare descriptor
// is given up to accept and close it. Without a spare the listening socket
// is unwatched until a connection closes.
void refuse_without_descriptor(uisvr_ctx *ctx) {
  if (ctx->spare_fd >= 0) {
    close(ctx->spare_fd);
    ctx->spare_fd = -1;
    int fd = accept4(ctx->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) refuse_client(ctx, fd, "no descriptor left");
    ctx->spare_fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ctx->spare_fd >= 0) return;
  }
  if (ctx->refused++ == 0) SVR_LOG(MODULE, LOG_FAILED, "refusing new clients: no descriptor left");
  unregister_sock(ctx->listen_fd, ctx, uisvr_listen_callback);
  ctx->listen_paused = 1;
}

}  // namespace

void uisvr_listen_callback(void *context, int events) {
  auto *ctx = static_cast<uisvr_ctx *>(context);
  if (!(events & SOCK_EV_READ)) return;
  sockaddr_un addr{};
  socklen_t addr_len = sizeof(addr);
  int fd = accept4(ctx->listen_fd, reinterpret_cast<sockaddr *>(&addr), &addr_len, SOCK_CLOEXEC);
  if (fd < 0) {
    if (errno == EMFILE || errno == ENFILE) {
      refuse_without_descriptor(ctx);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
      SVR_LOG(MODULE, LOG_SYSERR, "SYS ERROR: %m");
    }
    return;
  }
  if (connection_count(ctx) >= UICONN_MAX) {
    refuse_client(ctx, fd, "connection limit reached");
    return;
  }
  if (ctx->refused > 0) {
    SVR_LOG(MODULE, LOG_FAILED, "serving new clients again; %d refused", ctx->refused);
    ctx->refused = 0;
  }
  uisvr_new_connection(ctx, fd);
}

void uisvr_new_connection(uisvr_ctx *ctx, int fd) {
  auto *conn = static_cast<uiconn_rec *>(calloc(1, sizeof(uiconn_rec)));
  if (conn == nullptr) {
    SVR_LOG_NOMEM(MODULE, "a connection's record", sizeof(uiconn_rec));
    close(fd);
    return;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (ctx->base_conn == nullptr) ctx->base_conn = conn;
  conn->next = ctx->fg_conn;
  // A multi-tap character pending on the previous foreground stays uncommitted.
  if (ctx->char_timer != 0) stop_timer(ctx->char_timer);
  ctx->fg_conn = conn;
  conn->server = ctx;
  conn->fd = fd;
  register_sock(fd, SOCK_EV_READ, conn, uiconn_callback);
}

void uiconn_callback(void *context, int events) {
  auto *conn = static_cast<uiconn_rec *>(context);
  if (events & SOCK_EV_READ) {
    frame_result r = uiconn_read_frame(conn, g_command);
    if (r == FRAME_EOF) {
      uiconn_close(conn);
      return;
    }
    if (r == FRAME_FAILED) {
      // A failing read together with a hang-up is a dead socket: end it
      // rather than be called for it again and again.
      if (events & SOCK_EV_HANGUP) uiconn_close(conn);
      return;
    }
  }
  if (events & SOCK_EV_WRITE) {
    if (conn->out_block == nullptr && dataqueue_is_empty(&conn->outq)) {
      register_sock(conn->fd, SOCK_EV_READ, conn, uiconn_callback);
      return;
    }
    uiconn_write_next(conn);
  }
  // With data still to read, the hang-up is taken when the read reaches the
  // end, so every frame sent before a close is run.
  if ((events & SOCK_EV_HANGUP) && !(events & SOCK_EV_READ)) uiconn_close(conn);
}

int uiconn_write_to_user(uiconn_rec *conn, char *buf, int len) {
  if (len < 0 || len > UINT16_MAX) {
    SVR_LOG(MODULE, LOG_FAILED, "FAILED");
    free(buf);
    return -1;
  }
  if (conn->out_bytes + len > UICONN_OUTQ_MAX) {
    SVR_LOG(MODULE, LOG_FAILED, "client %d reads no packets: %d bytes waiting, packet dropped", conn->fd,
            conn->out_bytes);
    free(buf);
    return -1;
  }
  auto *block = static_cast<uint8_t *>(malloc(sizeof(uint16_t) + len));
  if (block == nullptr) {
    SVR_LOG_NOMEM(MODULE, "a queued packet", sizeof(uint16_t) + len);
    free(buf);
    return -1;
  }
  uint16_t len16 = static_cast<uint16_t>(len);
  memcpy(block, &len16, sizeof(len16));
  memcpy(block + sizeof(len16), buf, len);
  bool was_empty = dataqueue_is_empty(&conn->outq) && conn->out_block == nullptr;
  if (dataqueue_add(&conn->outq, block) < 0) {
    SVR_LOG_NOMEM(MODULE, "a queued packet's link", DATAQUEUE_NODE_BYTES);
    free(block);
    free(buf);
    return -1;
  }
  if (was_empty) register_sock(conn->fd, SOCK_EV_WRITE, conn, uiconn_callback);
  conn->out_bytes += len;
  free(buf);
  return 0;
}

bool uiconn_send_packet(uiconn_rec *conn, int type, const char *payload) {
  if (conn == nullptr) return false;
  char *packet = nullptr;
  int size = fill_packet(type, payload, &packet);
  if (size <= 0) return false;
  uiconn_write_to_user(conn, packet, size);
  return true;
}

void free_dataqueue(uiconn_rec *conn) {
  conn->out_bytes = 0;
  free(conn->out_block);
  conn->out_block = nullptr;
  conn->out_done = 0;
  while (!dataqueue_is_empty(&conn->outq)) free(dataqueue_getnext(&conn->outq));
  dataqueue_empty(&conn->outq);
}

void uiconn_close(uiconn_rec *conn) {
  uisvr_ctx *ctx = conn->server;
  if (ctx->char_timer != 0) stop_timer(ctx->char_timer);
  unregister_sock(conn->fd, conn, uiconn_callback);
  close(conn->fd);
  conn->fd = -1;

  if (ctx->fg_conn == conn) {
    ctx->fg_conn = conn->next;
  } else {
    for (uiconn_rec *c = ctx->fg_conn; c != nullptr; c = c->next)
      if (c->next == conn) {
        c->next = conn->next;
        break;
      }
  }
  // The base passes to the oldest connection still open.
  if (ctx->base_conn == conn) {
    ctx->base_conn = ctx->fg_conn;
    while (ctx->base_conn != nullptr && ctx->base_conn->next != nullptr) ctx->base_conn = ctx->base_conn->next;
  }
  if (ctx->fg_conn != nullptr && g_refresh != nullptr) g_refresh(ctx);
  if (ctx->fg_conn == nullptr) ctx->base_conn = nullptr;
  if (ctx->listen_paused) {
    if (ctx->spare_fd < 0) ctx->spare_fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ctx->listen_paused = 0;
    register_sock(ctx->listen_fd, SOCK_EV_READ, ctx, uisvr_listen_callback);
  }

  free(conn->keybuf);
  free(conn->text);
  free(conn->input);
  uiconn_frame_reset(conn);
  free_dataqueue(conn);
  free(conn);
}
