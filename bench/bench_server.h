// The server under measurement: uisvr_init in this process on a device root
// with the default artwork, one client in the foreground that has set the
// wallpaper, the virtual panel answering at once and keeping no
// records.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/uisvr.h"
#include "sim/device_root.h"

namespace bench {

// The worked example's prompt, with "2001" typed.
extern const char *const kWorkedText;

struct Server {
  std::unique_ptr<sim::DeviceRoot> root;
  uisvr_ctx *ctx = nullptr;
  uiconn_rec *conn = nullptr;  // the foreground connection
  int client = -1;             // its peer, non-blocking
};

// Set up once for the whole run.
Server &server();

// Sends a frame from the client; the server has not read it yet.
void send_frame(char letter, const std::string &payload);

// Presses a key on the virtual keypad (the process ends if it cannot).
void press_key(uint8_t scan);

// Reads and drops what the client has received.
void drain_client();

}  // namespace bench
