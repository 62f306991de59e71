#include "bench/bench_server.h"

#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/uiconn.h"
#include "runtime/control.h"
#include "server/uisvr_init.h"

namespace bench {

const char *const kWorkedText = "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n";

namespace {

Server make_server() {
  Server s;
  sim::DeviceRootOptions options;
  options.syscfg_keys = {{"SIP_LOCAL_PHONE_NUM", "305"}};
  options.pictures_from = std::string(UISVR_SOURCE_DIR) + "/assets";
  s.root = std::make_unique<sim::DeviceRoot>(options);
  s.root->panel().keep_records(false);
  s.root->gpio().keep_records(false);
  app_use_manual_clock();
  app_init(0, nullptr, 0, "uisvr");
  if (uisvr_init() < 0) {
    fprintf(stderr, "bench: the server did not start\n");
    exit(1);
  }
  s.ctx = uisvr_context();
  // The keypad's thread accepts the server's connection on its own time; a
  // key pressed before would be lost and its read would wait for ever.
  if (!s.root->keypad().wait_connected()) {
    fprintf(stderr, "bench: the server did not open the keypad\n");
    exit(1);
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", s.root->file("/tmp/uisvr.0").c_str());
  s.client = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connect(s.client, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) < 0) exit(1);
  fcntl(s.client, F_SETFL, O_NONBLOCK);
  while (s.ctx->fg_conn == nullptr) app_step(100);
  s.conn = s.ctx->fg_conn;
  // The client's first command, as an application's: the wallpaper as the
  // background picture, under the screens of the golden frames.
  if (send(s.client, "W0000", 5, MSG_NOSIGNAL) != 5) exit(1);
  uiconn_callback(s.conn, SOCK_EV_READ);
  return s;
}

}  // namespace

Server &server() {
  static Server s = make_server();
  return s;
}

void send_frame(char letter, const std::string &payload) {
  char head[8];
  snprintf(head, sizeof(head), "%c%04zu", letter, payload.size());
  std::string frame = head + payload;
  if (send(server().client, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) exit(1);
}

void press_key(uint8_t scan) {
  if (!server().root->keypad().press(scan)) {
    fprintf(stderr, "bench: the key could not be pressed\n");
    exit(1);
  }
}

void drain_client() {
  char buf[4096];
  while (read(server().client, buf, sizeof(buf)) > 0) {
  }
}

}  // namespace bench
