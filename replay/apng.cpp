// The APNG is assembled from PNGs that the picture library encodes, one per
// picture: the first one's IDAT chunks are the default image (what a reader
// without animation shows), the others' become fdAT chunks; acTL and fcTL
// chunks say how many there are and how long each is shown (the APNG
// extension of PNG, as browsers read it).
#include "replay/apng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <vector>

#include "tools/picture.h"

namespace replay {

namespace {

constexpr int scale = 2, margin = 8, gap = 16;
constexpr int key_w = 40, key_h = 26, key_gap = 6;
constexpr int min_delay_ms = 200, max_delay_ms = 2000;

// The keypad as the terminal has it, row by row (0: no key there).
constexpr uint8_t keypad_rows[][3] = {
    {0x61, 0x11, 0x62},  // soft left, OK, soft right
    {0x72, 0x12, 0x71},  // left, Clear, right
    {0x53, 0x52, 0x51},  // 1 2 3
    {0x43, 0x42, 0x41},  // 4 5 6
    {0x33, 0x32, 0x31},  // 7 8 9
    {0x23, 0x22, 0x21},  // * 0 #
    {0x73, 0x13, 0x02},  // Fcn, V, Y
    {0x01, 0x03, 0},     // B, Reset
};
constexpr int key_rows = sizeof keypad_rows / sizeof keypad_rows[0];
constexpr int width = margin + 160 * scale + gap + 3 * key_w + 2 * key_gap + margin;
constexpr int height = margin + std::max(128 * scale, key_rows * key_h + (key_rows - 1) * key_gap) + margin;

void fill(pic::Image &img, int x0, int y0, int w, int h, uint32_t colour) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) img.pixels[static_cast<size_t>(y) * img.width + x] = colour;
}

pic::Image compose(const std::vector<uint8_t> &frame, const std::set<uint8_t> &held) {
  pic::Image img;
  img.width = width;
  img.height = height;
  img.pixels.assign(static_cast<size_t>(width) * height, 0x202020);
  const pic::Image panel = pic::magnify(pic::frame_to_image(frame.data(), frame.size()), scale);
  for (int y = 0; y < panel.height; ++y)
    std::copy_n(panel.pixels.begin() + static_cast<ptrdiff_t>(y) * panel.width, panel.width,
                img.pixels.begin() + static_cast<ptrdiff_t>(margin + y) * width + margin);
  const int kx = margin + 160 * scale + gap;
  for (int row = 0; row < key_rows; ++row)
    for (int col = 0; col < 3; ++col) {
      const uint8_t code = keypad_rows[row][col];
      if (code == 0) continue;
      fill(img, kx + col * (key_w + key_gap), margin + row * (key_h + key_gap), key_w, key_h,
           held.count(code) != 0 ? 0xffa000 : 0x505050);
    }
  return img;
}

void put32(std::string &out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
}

uint32_t get32(const std::string &s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

void chunk(std::string &out, const char *type, const std::string &data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t from = out.size();
  out.append(type, 4);
  out += data;
  put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(out.data() + from),
                                         static_cast<uInt>(out.size() - from))));
}

// The chunks of one PNG that the picture library wrote: its IHDR's data and
// the data of each IDAT.
void chunks_of(const std::string &png, std::string *ihdr, std::vector<std::string> *idat) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t n = get32(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") *ihdr = png.substr(at + 8, n);
    if (type == "IDAT") idat->push_back(png.substr(at + 8, n));
    at += 12 + n;
  }
}

struct Picture {
  uint32_t blob;
  std::set<uint8_t> held;
  int64_t from_ms, to_ms;  // the server's clock while it was on the panel
};

// Each frame with the keys held then; equal neighbours are one picture.
std::vector<Picture> pictures(const rec::Recording &r) {
  std::vector<Picture> out;
  std::set<uint8_t> held;
  for (const rec::Event &e : r.events) {
    if (e.kind == rec::Kind::key) {
      if (e.code & 0x80) held.erase(e.code & 0x7f);
      else held.insert(e.code);
    }
    if (!out.empty() && e.clock > out.back().to_ms) out.back().to_ms = e.clock;
    if (e.kind == rec::Kind::boot && !out.empty()) out.back().to_ms += max_delay_ms;  // its new clock starts at 0
    if (e.kind != rec::Kind::frame && e.kind != rec::Kind::key) continue;
    const uint32_t blob = e.kind == rec::Kind::frame ? e.blob : (out.empty() ? UINT32_MAX : out.back().blob);
    if (blob == UINT32_MAX) continue;
    if (!out.empty() && out.back().blob == blob && out.back().held == held) continue;
    out.push_back({blob, held, e.clock, e.clock});
  }
  return out;
}

std::string frame_control(uint32_t seq, int64_t delay_ms) {
  std::string c;
  put32(c, seq);
  put32(c, width);
  put32(c, height);
  put32(c, 0);
  put32(c, 0);
  const auto delay = static_cast<uint16_t>(std::clamp<int64_t>(delay_ms, min_delay_ms, max_delay_ms));
  c.push_back(static_cast<char>(delay >> 8));
  c.push_back(static_cast<char>(delay));
  c.push_back(static_cast<char>(1000 >> 8));
  c.push_back(static_cast<char>(1000 & 0xff));
  c.push_back(0);  // dispose: none
  c.push_back(0);  // blend: source
  return c;
}

}  // namespace

bool write_apng(const rec::Recording &r, const std::string &path, size_t *frames, std::string *error) {
  const std::vector<Picture> pics = pictures(r);
  if (pics.empty()) {
    *error = "the recording has no frame";
    return false;
  }
  std::string body, ihdr;
  uint32_t seq = 0;
  for (size_t i = 0; i < pics.size(); ++i) {
    std::string png;
    if (!pic::encode_png_bytes(compose(r.blobs[pics[i].blob], pics[i].held), &png, error)) return false;
    std::vector<std::string> idat;
    chunks_of(png, &ihdr, &idat);
    chunk(body, "fcTL", frame_control(seq++, pics[i].to_ms - pics[i].from_ms));
    for (const std::string &data : idat) {
      if (i == 0) {
        chunk(body, "IDAT", data);
        continue;
      }
      std::string fdat;
      put32(fdat, seq++);
      chunk(body, "fdAT", fdat + data);
    }
  }
  std::string out("\x89PNG\r\n\x1a\n", 8);
  chunk(out, "IHDR", ihdr);
  std::string actl;
  put32(actl, static_cast<uint32_t>(pics.size()));
  put32(actl, 0);  // played for ever
  chunk(out, "acTL", actl);
  out += body;
  chunk(out, "IEND", "");
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!f) {
    *error = "cannot write " + path;
    return false;
  }
  *frames = pics.size();
  return true;
}

}  // namespace replay
