// The seeds of the targets of the configuration text, the clock socket, the
// client library, uictl, the picture tool and the simulator's requests.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/make_seeds.h"
#include "sim/panel_bmp.h"
#include "tools/picture.h"

namespace seeds {

namespace {

using namespace std::string_literals;

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

void put_le64(Bytes &b, int64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}

// A picture of w x h in colours that change from pixel to pixel.
pic::Image image(int w, int h) {
  pic::Image img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<size_t>(w) * h);
  for (size_t k = 0; k < img.pixels.size(); ++k) img.pixels[k] = static_cast<uint32_t>(k * 0x030507) & 0xffffff;
  return img;
}

// The picture as the tools write a PNG of it.
Bytes png(int w, int h) {
  char path[] = "/tmp/uisvr-fuzz-seed-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  std::string error;
  Bytes bytes;
  if (pic::write_png(path, image(w, h), &error)) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  unlink(path);
  return bytes;
}

Bytes bmp(int w, int h) { return sim::encode_panel_bmp(w, h, image(w, h).pixels); }

}  // namespace

void syscfg_seeds() {
  const std::string t = "syscfg";
  seed(t, "one-key", text("SIP_LOCAL_PHONE_NUM=\"2001\"\n"));
  seed(t, "kept-keys", text("SIP_LOCAL_PHONE_NUM=\"2001\"\nFACTORY_RESETS=\"3\"\nLANG=\"de\"\n"));
  seed(t, "crlf-and-unquoted", text("A=1\r\nB=\"two words\"\r\nC=\r\n"));
  seed(t, "no-closing-quote", text("A=\"open\nB=\"x\"tail\n"));
  seed(t, "junk-lines", text("# comment\n\nno equals here\n=empty key\nA==\"b\"\n"));
  seed(t, "repeated-key", text("A=\"first\"\nA=\"second\"\n"));
  Bytes nul = text("A=\"1\"\n");
  nul.push_back(0);
  append(nul, "B=\"after the end\"\n");
  seed(t, "nul-ends-text", nul);
}

// Pieces of the controller's stream: a length byte, then that many bytes.
void clock_socket_seeds() {
  const std::string t = "clock_socket";
  const auto piece = [](const Bytes &bytes) {
    Bytes b{static_cast<uint8_t>(bytes.size())};
    b.insert(b.end(), bytes.begin(), bytes.end());
    return b;
  };
  Bytes second, requests, range, split;
  put_le64(second, 1000);
  seed(t, "one-second", piece(second));
  for (int64_t ms : {0L, 1L, 59999L, 60000L, 3600000L}) put_le64(requests, ms);
  seed(t, "several-in-one-piece", piece(requests));
  for (int64_t ms : {-1L, 86400000L, 86400001L, INT64_MIN, INT64_MAX}) put_le64(range, ms);
  seed(t, "edges-of-the-range", piece(range));
  Bytes a(second.begin(), second.begin() + 3), b(second.begin() + 3, second.end());
  split = piece(a);
  Bytes rest = piece(b);
  split.insert(split.end(), rest.begin(), rest.end());
  seed(t, "request-in-two-pieces", split);
  seed(t, "half-a-request", piece(a));
}

void client_packets_seeds() {
  const std::string t = "client_packets";
  seed(t, "key-input-choice", text("\x07K00015I0003123C00012"));
  seed(t, "empty-payload", text("\x01I0000K00011"));
  seed(t, "cut-in-payload", text("\x02I0005123"));
  seed(t, "cut-in-header", text("\x03K00"));
  seed(t, "bad-length", text("\x04K00x15"));
  seed(t, "release-of-clear", text("\x05K0001\xc1"));
}

void uictl_seeds() {
  const std::string t = "uictl";
  seed(t, "script", text("\0"s +
                         "# a screen, then the typed text\n"
                         "text 'disp\\n<LHello\\n'\n"
                         "input \"<MNumber\\n<i1\\n\" -- set-input 77\n"
                         "get --timeout 500\n"
                         "events --until K --count 2\n"));
  seed(t, "script-settings", text("\0"s +
                                  "menu 'A\\nB\\nC' --then-events --count 1\n"
                                  "method dtmf\npreset 3\nscroll -2\nicon volume 4\n"
                                  "panel lock\nwallpaper\nraw Z \\x00\\x41\nhold\n"));
  seed(t, "open-quote", text("\0"s + "text 'no end\n"));
  seed(t, "command-line", text("\1"s + "--socket\0/tmp/s\0text\0a\\tb\0--\0get"s));
  seed(t, "command-line-events", text("\1"s + "events\0--until=C\0--timeout\0" "100"s));
  seed(t, "command-line-help", text("\1"s + "help\0menu"s));
}

void picture_tool_seeds() {
  const std::string t = "picture_tool";
  seed(t, "png-4x3", png(4, 3));
  seed(t, "png-160x128", png(160, 128));
  seed(t, "bmp-16x16", bmp(16, 16));
  seed(t, "bmp-160x128", bmp(160, 128));  // a full screen: 61494 bytes
  Bytes frame(pic::panel_frame_bytes);
  for (size_t k = 0; k < frame.size(); ++k) frame[k] = static_cast<uint8_t>(k % 64);
  seed(t, "frame", frame);
}

void sim_request_seeds() {
  const std::string t = "sim_request";
  seed(t, "key-by-name", text("\0ok\0"s));
  seed(t, "key-by-code", text("\x0c"s + "\0" "0x41"s));
  seed(t, "key-both", text("\x03" "5\0" "53"s));
  Bytes number{1};
  put_le64(number, 1);
  put_le64(number, 100000);
  append(number, "2500");
  seed(t, "number", number);
  Bytes body{2};
  const Bytes screen = png(pic::panel_width, pic::panel_height);
  body.insert(body.end(), screen.begin(), screen.end());
  seed(t, "png-of-the-panel", body);
  Bytes small{2};
  const Bytes other = png(4, 3);
  small.insert(small.end(), other.begin(), other.end());
  seed(t, "png-of-another-size", small);
}

}  // namespace seeds

// ---------------------------------------------------------------- key_redraw

namespace seeds {

// A screen byte, then key bytes: index into the target's key table, the
// clock's step in bits 5-6, a check in bit 7.
void key_redraw_seeds() {
  constexpr uint8_t CHECK = 0x80, SECOND = 2 << 5;
  struct Case {
    const char *name;
    Bytes bytes;
  };
  const Case cases[] = {
      // 'i' on the worked example: "2001", a clear, its release, a digit.
      {"digits", {0x00, 2 | CHECK, 0 | CHECK, 0 | CHECK, 1 | CHECK, 12 | CHECK, 13, 9 | CHECK}},
      // Multi-tap on the name prompt: "ab", the commit, "d", another key.
      {"multitap", {0x04 | (1 << 3), 2, 2 | CHECK, 2 | SECOND | CHECK, 3 | CHECK, 4 | CHECK, 12 | SECOND | CHECK}},
      // The password prompt over a band, digits and clears.
      {"password", {0x01 | (7 << 3), 1 | CHECK, 2 | CHECK, 12 | CHECK, 3 | CHECK}},
      // Full screen, across the large font's limit.
      {"full-screen-long", {0x02 | (5 << 3), 1, 2, 3 | CHECK, 4 | CHECK, 5, 6, 7 | CHECK, 8, 9, 0 | CHECK}},
      // Under the volume box, with the mute icon, the Fcn keys' characters.
      {"volume-box", {0xc0, 1 | CHECK, 16 | CHECK, 17 | CHECK, 26 | CHECK, 2 | CHECK}},
      // The finishing keys.
      {"finish", {0x00 | (2 << 3), 5 | CHECK, 29 | CHECK, 6 | CHECK, 30 | CHECK}},
  };
  for (const Case &c : cases) seed("key_redraw", c.name, c.bytes);
}

}  // namespace seeds
