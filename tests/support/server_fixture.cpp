/*
 * Brings the server up on a simulated device root and exchanges bytes with it over Unix sockets.
 * Setup builds and fills the root before server initialisation, and connect() needs both to have
 * happened. Server and clients share one thread, so sent bytes are handled only when a test turns
 * the loop through step_until() or settle(), and replies are then gathered with poll().
 */
#include "tests/support/server_fixture.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/control.h"
#include "server/uisvr_init.h"

namespace uitest {

Client::Client(const std::string &socket_path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", socket_path.c_str());
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0) << strerror(errno);
  // Set only after connecting, so that the connect itself can't end early with EINPROGRESS.
  fcntl(fd_, F_SETFL, O_NONBLOCK);
}

Client::~Client() { close(); }

void Client::close() {
  // Resetting the descriptor lets a test close early without the destructor closing it again.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Client::send(const std::string &bytes) {
  // MSG_NOSIGNAL turns a closed peer into a failed assertion instead of a fatal SIGPIPE; a partial
  // send fails too.
  ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

std::string frame(char letter, const std::string &payload) {
  char head[8];
  // Payload "hello" with letter T gives "T0005hello"; four digits hold up to 9999 bytes.
  snprintf(head, sizeof(head), "%c%04zu", letter, payload.size());
  return head + payload;
}

void Client::send_frame(char letter, const std::string &payload) { send(frame(letter, payload)); }

bool Client::poll() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof(buf));
    if (n > 0) {
      received_.append(buf, static_cast<size_t>(n));
      continue;
    }
    // Zero means end of stream and gives false; an empty but open socket gives true.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void ServerTest::SetUp() {
  app_use_manual_clock();
  root = std::make_unique<sim::DeviceRoot>(root_options());
  prepare_root(*root);
  app_init(0, nullptr, 0, "uisvr");
  init_result = uisvr_init();
  ctx = uisvr_context();
  ASSERT_NE(ctx, nullptr);
  // Keys can be sent once the virtual keypad has taken the server's
  // connection (unless the keys come from another device).
  if (ctx->kbd_fd >= 0 && root_options().keypad) {
    ASSERT_TRUE(root->keypad().wait_connected());
  }
}

void ServerTest::TearDown() {
  // The server's descriptors go with the process; the hardware stops here.
  root.reset();
}

bool ServerTest::step_until(const std::function<bool()> &pred, int turns) {
  for (int turn = 0; turn < turns; ++turn) {
    if (pred()) return true;
    app_step(100);
  }
  // Checks once more, since the last turn may have brought the state about.
  bool ok = pred();
  EXPECT_TRUE(ok) << "the awaited state never came";
  return ok;
}

void ServerTest::settle() {
  while (app_step(0) > 0) {
  }
}

std::unique_ptr<Client> ServerTest::connect() {
  size_t before = connections().size();
  auto client = std::make_unique<Client>(root->file("/tmp/uisvr.0"));
  step_until([&] { return connections().size() == before + 1; });
  return client;
}

std::vector<uiconn_rec *> ServerTest::connections() const {
  std::vector<uiconn_rec *> list;
  for (uiconn_rec *c = ctx->fg_conn; c != nullptr; c = c->next) list.push_back(c);
  return list;
}

}  // namespace uitest
