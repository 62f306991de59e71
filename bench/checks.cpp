#include "bench/checks.h"

#include <cstring>
#include <vector>

#include "bench/bench_server.h"
#include "bench/floors.h"
#include "display/window.h"
#include "tools/picture.h"

namespace bench {

namespace {

// A panel byte holds a 6-bit component: no screen has 0xff anywhere.
constexpr uint8_t kImpossible = 0xff;

struct Golden {
  std::string name;
  std::vector<uint8_t> frame;  // in the panel's bytes
};

std::vector<Golden> goldens;

const std::vector<uint8_t> *golden_frame(const char *name) {
  for (const Golden &g : goldens)
    if (g.name == name) return &g.frame;
  return nullptr;
}

bool read_golden(const std::string &name, std::string *error) {
  if (golden_frame(name.c_str()) != nullptr) return true;
  std::string file = std::string(UISVR_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  pic::Image img;
  if (!pic::read_png(file, &img, error)) return false;
  if (img.width != SCREEN_WIDTH || img.height != SCREEN_HEIGHT) {
    *error = file + ": not a panel frame";
    return false;
  }
  // An 8-bit component of a frame's picture is the 6-bit one expanded
  // (tools/picture.h expand6): its top six bits are the panel's byte.
  Golden g{name, {}};
  for (uint32_t c : img.pixels) {
    g.frame.push_back(static_cast<uint8_t>((c >> 18) & 0x3f));
    g.frame.push_back(static_cast<uint8_t>((c >> 10) & 0x3f));
    g.frame.push_back(static_cast<uint8_t>((c >> 2) & 0x3f));
  }
  goldens.push_back(std::move(g));
  return true;
}

// Empty when the panel shows `want`; else how many pixels differ and the
// first of them.
std::string compare(const std::vector<uint8_t> &want, const std::string &what) {
  std::vector<uint8_t> got = server().root->panel().frame();
  if (got == want) return "";
  int differ = 0;
  size_t first = 0;
  for (size_t k = 0; k + 2 < got.size() && k + 2 < want.size(); k += 3) {
    if (memcmp(&got[k], &want[k], 3) == 0) continue;
    if (differ++ == 0) first = k / 3;
  }
  return "the panel's frame is not " + what + ": " + std::to_string(differ) +
         " pixels differ, the first at column " + std::to_string(first % SCREEN_WIDTH) + ", screen row " +
         std::to_string(SCREEN_HEIGHT - 1 - first / SCREEN_WIDTH);
}

}  // namespace

bool checks_prepare(std::string *error) {
  if (!read_golden("input", error)) return false;
  for (int p = 0; p < kPathCount; ++p)
    if (kPaths[p].golden != nullptr && !read_golden(kPaths[p].golden, error)) return false;
  return true;
}

void poison(bool frame_buffer_too) {
  static const std::vector<uint8_t> impossible(FB_BYTES, kImpossible);
  if (frame_buffer_too) memset(fb_row(SCREEN_HEIGHT - 1), kImpossible, FB_BYTES);
  get_board()->panel_frame(get_oled_fd(), impossible.data());
}

std::string frame_fault(const Path &path) {
  if (path.golden == nullptr) return compare(floor_frame(path.floor), "its floor's frame");
  const std::vector<uint8_t> *want = golden_frame(path.golden);
  if (want == nullptr) return std::string("no golden frame ") + path.golden;
  return compare(*want, std::string("tests/golden/") + path.golden + ".png");
}

std::string rows_frame_fault() { return compare(*golden_frame("input"), "tests/golden/input.png"); }

}  // namespace bench
