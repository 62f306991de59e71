// Connecting to the server and sending command frames.
#include <uisvr/uiclient.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Header only: the client library links nothing of the server.
#include "platform/unix_address.h"

namespace {

// Starts with a slash, so uiclient_socket_path can put a root directory straight in front of it.
constexpr const char *SOCKET_PATH = "/tmp/uisvr.0";

// send(2) until all of `len` is out. EINTR is retried; a full non-blocking
// socket is waited for, so the frame is never cut short.
int send_all(int fd, const char *data, size_t len) {
  while (len > 0) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by default
    // end the calling program.
    ssize_t n = send(fd, data, len, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd pfd{fd, POLLOUT, 0};
        // No timeout: this blocks for as long as the peer does not read. A hangup or socket error
        // also wakes poll, and the next send then reports it.
        if (poll(&pfd, 1, -1) < 0 && errno != EINTR) return -1;
        continue;
      }
      return -1;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Connecting

std::string uiclient_socket_path() {
  const char *root = getenv("UISVR_ROOT");
  // An empty UISVR_ROOT counts as unset. With "/srv/a" the result is "/srv/a/tmp/uisvr.0".
  if (root == nullptr || root[0] == '\0') return SOCKET_PATH;
  return std::string(root) + SOCKET_PATH;
}

int uiclient_connect(const char *path) {
  // A path given by the caller is used as it stands; UISVR_ROOT applies only to the default.
  std::string where = (path == nullptr || path[0] == '\0') ? uiclient_socket_path() : path;
  sockaddr_un addr;
  if (unix_address(where.c_str(), &addr) < 0) return -1;

  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) < 0) {
    // close may overwrite errno, and the caller needs the reason connect failed.
    int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// ---------------------------------------------------------------------------
// Frames

int uiclient_build_frame(char letter, std::string_view payload, std::string *out) {
  // Checked before `*out` is touched, so a refused payload leaves it as it was.
  if (payload.size() > UICLIENT_MAX_PAYLOAD) {
    errno = EMSGSIZE;
    return -1;
  }
  char header[UICLIENT_HEADER + 1];
  snprintf(header, sizeof(header), "%c%04zu", letter, payload.size());
  // The header replaces what `*out` held before the payload is appended, so `payload` must not
  // point into `*out`. Letter 'S' with "DTMF" gives "S0004DTMF".
  out->assign(header, UICLIENT_HEADER);
  out->append(payload);
  return 0;
}

int uiclient_send_frame(int fd, char letter, std::string_view payload) {
  std::string frame;
  if (uiclient_build_frame(letter, payload, &frame) < 0) return -1;
  return send_all(fd, frame.data(), frame.size());
}

// ---------------------------------------------------------------------------
// Commands

int uiclient_text(int fd, std::string_view markup) { return uiclient_send_frame(fd, 'T', markup); }
int uiclient_fulltext(int fd, std::string_view markup) { return uiclient_send_frame(fd, 'w', markup); }
int uiclient_menu(int fd, std::string_view menu) { return uiclient_send_frame(fd, 'M', menu); }
int uiclient_input(int fd, std::string_view prompt) { return uiclient_send_frame(fd, 'i', prompt); }
int uiclient_password(int fd, std::string_view prompt) { return uiclient_send_frame(fd, 'p', prompt); }
int uiclient_fullinput(int fd, std::string_view prompt) { return uiclient_send_frame(fd, 'I', prompt); }
int uiclient_fullpassword(int fd, std::string_view prompt) { return uiclient_send_frame(fd, 'P', prompt); }

int uiclient_method(int fd, uiclient_input_method method) {
  switch (method) {
    case UICLIENT_DTMF: return uiclient_send_frame(fd, 'S', "DTMF");
    case UICLIENT_ALPHABET: return uiclient_send_frame(fd, 'S', "ALPHABET");
  }
  // Reached only by a value outside the enum; nothing has been sent.
  errno = EINVAL;
  return -1;
}

// Returns once the request is sent; reading the answer is left to the caller.
int uiclient_get(int fd) { return uiclient_send_frame(fd, 'G', ""); }

int uiclient_preset(int fd, int count) {
  if (count < UICLIENT_PRESET_MIN || count > UICLIENT_PRESET_MAX) {
    errno = EINVAL;
    return -1;
  }
  // The count travels as decimal text: 12 goes out as "L000212".
  return uiclient_send_frame(fd, 'L', std::to_string(count));
}

int uiclient_set_input(int fd, std::string_view text) { return uiclient_send_frame(fd, 'm', text); }

int uiclient_scroll(int fd, int lines) {
  if (lines < 0) {
    errno = EINVAL;
    return -1;
  }
  char hex[16];
  // Lowercase hex without a prefix, unlike the decimal length in the header: 26 lines become "1a",
  // framed as "t00021a".
  snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(lines));
  return uiclient_send_frame(fd, 't', hex);
}

int uiclient_icon(int fd, int code, int value) {
  // The range of `value` covers signed and unsigned bytes alike, so -1 and 255 both send the byte
  // 0xFF.
  if (code < 0 || code > 255 || value < -128 || value > 255) {
    errno = EINVAL;
    return -1;
  }
  const char bytes[2] = {static_cast<char>(code), static_cast<char>(value)};
  // The explicit length matters: these are raw bytes, and a zero code or value would end a C
  // string early.
  return uiclient_send_frame(fd, 'B', std::string_view(bytes, 2));
}

int uiclient_wallpaper(int fd) { return uiclient_send_frame(fd, 'W', ""); }

int uiclient_panel(int fd, uiclient_panel_op op) {
  switch (op) {
    case UICLIENT_PANEL_LOCK: return uiclient_send_frame(fd, 'o', "lock");
    case UICLIENT_PANEL_UNLOCK: return uiclient_send_frame(fd, 'o', "unlock");
    case UICLIENT_PANEL_ON: return uiclient_send_frame(fd, 'o', "dison");
    case UICLIENT_PANEL_OFF: return uiclient_send_frame(fd, 'o', "disoff");
  }
  errno = EINVAL;
  return -1;
}
