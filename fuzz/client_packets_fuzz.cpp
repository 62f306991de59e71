// The client library's packet parser: what an application reads from the
// server (a type letter, four length digits, the payload).
//
// Input: a byte s, then the stream. The stream is parsed three ways: fed
// whole; fed in pieces of 1 to 16 bytes (sizes from s on), taking packets out
// after each piece; and read from a socket that holds it, by
// uiclient_read_event until the stream ends.
//
// Checked: the three give the same packets; each packet, framed again by
// uiclient_build_frame, is the next piece of the stream; what is left is a
// packet not complete yet (pending), or a header whose length is not four
// digits (broken, and then every call fails with EPROTO); the read of the
// socket ends with 0 exactly when the stream ends on a packet boundary.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <algorithm>
#include <string_view>
#include <vector>

#include <uisvr/uiclient.h>

#include "fuzz/fuzz_input.h"

namespace {

struct Parsed {
  std::vector<uiclient_event> packets;
  bool broken = false;
  size_t pending = 0;
};

// Takes out every packet the parser holds now.
void take(uiclient_parser *p, Parsed *out) {
  uiclient_event ev;
  int r;
  while ((r = uiclient_parser_next(p, &ev)) == 1) out->packets.push_back(ev);
  FUZZ_CHECK(r == 0 || (r == -1 && errno == EPROTO));
  out->broken = r == -1;
  if (out->broken) FUZZ_CHECK(uiclient_parser_next(p, &ev) == -1 && errno == EPROTO);
  out->pending = uiclient_parser_pending(p);
}

bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

void check_same(const Parsed &a, const Parsed &b) {
  FUZZ_CHECK(a.packets.size() == b.packets.size());
  for (size_t k = 0; k < a.packets.size(); ++k) {
    FUZZ_CHECK(a.packets[k].type == b.packets[k].type);
    FUZZ_CHECK(a.packets[k].payload == b.packets[k].payload);
  }
  FUZZ_CHECK(a.broken == b.broken);
}

// What uiclient_read_event makes of a socket that holds `stream`, then ends.
void check_socket_read(std::string_view stream, const Parsed &whole) {
  int sv[2];
  FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0);
  fcntl(sv[0], F_SETFL, O_NONBLOCK);
  ssize_t n = send(sv[0], stream.data(), stream.size(), MSG_NOSIGNAL);
  if (n != static_cast<ssize_t>(stream.size())) {  // more than the socket holds: not this check
    close(sv[0]);
    close(sv[1]);
    return;
  }
  shutdown(sv[0], SHUT_WR);
  uiclient_parser p;
  uiclient_event ev;
  size_t k = 0;
  int r;
  while ((r = uiclient_read_event(sv[1], &p, &ev, 0)) == 1) {
    FUZZ_CHECK(k < whole.packets.size());
    FUZZ_CHECK(ev.type == whole.packets[k].type && ev.payload == whole.packets[k].payload);
    ++k;
  }
  FUZZ_CHECK(k == whole.packets.size());
  const bool boundary = !whole.broken && whole.pending == 0;
  FUZZ_CHECK(r == (boundary ? 0 : -1));
  if (r < 0) FUZZ_CHECK(errno == EPROTO);
  close(sv[0]);
  close(sv[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t sizes = in.byte();
  const std::string_view stream = in.rest();

  uiclient_parser whole_parser;
  uiclient_parser_feed(&whole_parser, stream.data(), stream.size());
  Parsed whole;
  take(&whole_parser, &whole);

  // Framed again, the packets are the stream's front; the rest is what the
  // parser says it is.
  std::string framed;
  for (const uiclient_event &ev : whole.packets) {
    std::string frame;
    FUZZ_CHECK(uiclient_build_frame(ev.type, ev.payload, &frame) == 0);
    framed += frame;
  }
  FUZZ_CHECK(stream.substr(0, framed.size()) == framed);
  const std::string_view rest = stream.substr(framed.size());
  if (whole.broken) {
    FUZZ_CHECK(rest.size() >= UICLIENT_HEADER && !digits(rest.substr(1, UICLIENT_HEADER - 1)));
  } else {
    FUZZ_CHECK(whole.pending == rest.size());
    const bool short_header = rest.size() < UICLIENT_HEADER;
    FUZZ_CHECK(short_header || (digits(rest.substr(1, UICLIENT_HEADER - 1)) &&
                                rest.size() < UICLIENT_HEADER + std::stoul(std::string(rest.substr(1, 4)))));
  }

  uiclient_parser piece_parser;
  Parsed pieces;
  for (size_t at = 0; at < stream.size();) {
    const size_t n = std::min<size_t>(stream.size() - at, (sizes & 15) + 1);
    sizes = static_cast<uint8_t>(sizes * 5 + 3);
    uiclient_parser_feed(&piece_parser, stream.data() + at, n);
    at += n;
    Parsed now;
    take(&piece_parser, &now);
    pieces.packets.insert(pieces.packets.end(), now.packets.begin(), now.packets.end());
    pieces.broken = now.broken;
    pieces.pending = now.pending;
    if (pieces.broken) break;
  }
  check_same(whole, pieces);
  if (!whole.broken) FUZZ_CHECK(pieces.pending == whole.pending);

  check_socket_read(stream, whole);
  return 0;
}
