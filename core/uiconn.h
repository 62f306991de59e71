// Client connections: accepting, reading command frames, the output queue,
// closing. The list of connections runs newest first from fg_conn.
#pragma once

#include "core/frame.h"
#include "core/uisvr.h"

// What a complete command frame runs: the command layer, set at start-up so
// that the connections need not know the commands (until then frames are
// read and discarded).
void uiconn_set_command_handler(frame_handler handler);

// What a close calls to redraw the panel for the connection now in front
// (oled_refresh of the display, which lies above the connections: start-up
// wires it). Until then a close redraws nothing.
using refresh_handler = void (*)(uisvr_ctx *ctx);
void uiconn_set_refresh_handler(refresh_handler handler);

// Socket callback of the listening socket: accepts one client.
void uisvr_listen_callback(void *ctx, int events);

// Makes the accepted socket `fd` the foreground connection.
void uisvr_new_connection(uisvr_ctx *ctx, int fd);

// Socket callback of a client: reads command frames, writes queued packets,
// closes on end of file or hang-up.
void uiconn_callback(void *conn, int events);

// Queues `len` bytes of `buf` (a malloc'd packet, which this call takes over
// and releases) for the client; 0 queued, -1 not.
int uiconn_write_to_user(uiconn_rec *conn, char *buf, int len);

// Builds an event packet of `type` carrying `payload` and queues it on
// `conn` (null: nobody to send to). False when the packet could not be built;
// a packet the queue then refuses is dropped there, logged.
bool uiconn_send_packet(uiconn_rec *conn, int type, const char *payload);

// Releases every packet still queued, unsent.
void free_dataqueue(uiconn_rec *conn);

// Ends the connection; the next older client's screen is drawn.
void uiconn_close(uiconn_rec *conn);
