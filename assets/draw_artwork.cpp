// Draws the default artwork of the five pictures from shapes: the start
// picture, the wallpaper, the title bar and the call and mute icons.
//
// Regenerate the committed files (from the top of the source tree):
//   ninja -C build uisvr-draw-artwork && build/assets/uisvr-draw-artwork assets
// That writes assets/src/NAME.png (8-bit RGB sources) and assets/NAME.bmp (the
// panel pictures); `--preview DIR` also writes each 4x magnified to DIR.
//
// Shapes are signed distance functions, so edges are anti-aliased by their
// distance to the pixel centre. Colours are finally cut to the panel's 6 bits
// per component (with an ordered dither on the large gradients, which would
// band otherwise): every stored colour is one the panel shows exactly.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/picture.h"

namespace {

// ---------------------------------------------------------------- canvas ---

struct Rgb {
  float r, g, b;  // 0..255, sRGB
};

Rgb hex(uint32_t c) {
  return {static_cast<float>(c >> 16 & 0xff), static_cast<float>(c >> 8 & 0xff),
          static_cast<float>(c & 0xff)};
}

Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A signed distance in pixels from a point (pixel coordinates, y down) to a
// shape: negative inside.
using Sdf = std::function<float(float x, float y)>;

struct Canvas {
  int width, height;
  std::vector<Rgb> px;

  Canvas(int w, int h, const std::function<Rgb(int x, int y)> &background) : width(w), height(h) {
    px.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = background(x, y);
  }

  // Paints `colour` where the shape lies, with a ramp of `soft` pixels across
  // the edge (1 is plain anti-aliasing), at the given opacity.
  void paint(const Sdf &shape, Rgb colour, float opacity = 1, float soft = 1) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const float cover = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f) / soft, 0.0f, 1.0f);
        if (cover > 0) {
          Rgb &p = px[static_cast<size_t>(y) * width + x];
          p = mix(p, colour, cover * opacity);
        }
      }
  }
};

// 4 x 4 ordered-dither thresholds.
constexpr int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The canvas in panel colours. Without dither each component goes to the
// nearest 6-bit level; with it, a position-dependent threshold spreads a
// gradient's steps into a fine, even texture.
pic::Image to_panel(const Canvas &c, bool dither) {
  pic::Image img;
  img.width = c.width;
  img.height = c.height;
  img.pixels.resize(c.px.size());
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const float t = dither ? (bayer4[y & 3][x & 3] + 0.5f) / 16 : 0.5f;
      const Rgb &p = c.px[static_cast<size_t>(y) * c.width + x];
      uint32_t colour = 0;
      for (float v : {p.r, p.g, p.b}) {
        const int level = std::clamp(static_cast<int>(std::floor(v * 63 / 255 + t)), 0, 63);
        colour = colour << 8 | pic::expand6(static_cast<uint32_t>(level));
      }
      img.pixels[static_cast<size_t>(y) * c.width + x] = colour;
    }
  return img;
}

// ---------------------------------------------------------------- shapes ---

constexpr float pi = 3.14159265f;

Sdf circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// A box of half sizes hw, hh with corners rounded by `round`.
Sdf box(float cx, float cy, float hw, float hh, float round = 0) {
  return [=](float x, float y) {
    const float qx = std::abs(x - cx) - hw + round, qy = std::abs(y - cy) - hh + round;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           round;
  };
}

// A stroke from a to b, half width hw, round ends.
Sdf segment(float ax, float ay, float bx, float by, float hw) {
  return [=](float x, float y) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0;
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - hw;
  };
}

// A stroke along the circle (cx, cy, r) from angle a0 to a1 (radians, y down,
// so pi/2 points down; a0 < a1), half width hw, round ends.
Sdf arc(float cx, float cy, float r, float a0, float a1, float hw) {
  return [=](float x, float y) {
    float a = std::atan2(y - cy, x - cx);
    while (a < a0) a += 2 * pi;
    if (a <= a1) return std::abs(std::hypot(x - cx, y - cy) - r) - hw;
    const float d0 = std::hypot(x - cx - r * std::cos(a0), y - cy - r * std::sin(a0));
    const float d1 = std::hypot(x - cx - r * std::cos(a1), y - cy - r * std::sin(a1));
    return std::min(d0, d1) - hw;
  };
}

// A convex polygon, corners in either order.
Sdf polygon(std::vector<std::pair<float, float>> pts) {
  return [=](float x, float y) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto [xi, yi] = pts[i];
      const auto [xj, yj] = pts[j];
      const float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
      const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      d = std::min(d, std::hypot(wx - t * ex, wy - t * ey));
      if ((yi > y) != (yj > y) && x < xi + (y - yi) * ex / ey) inside = !inside;
    }
    return inside ? -d : d;
  };
}

Sdf unite(std::vector<Sdf> parts) {
  return [=](float x, float y) {
    float d = 1e9f;
    for (const Sdf &s : parts) d = std::min(d, s(x, y));
    return d;
  };
}

// Like unite, with the joints filleted over about k pixels.
Sdf blend(Sdf a, Sdf b, float k) {
  return [=](float x, float y) {
    const float da = a(x, y), db = b(x, y);
    const float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.0f, 1.0f);
    return db + (da - db) * h - k * h * (1 - h);
  };
}

// ------------------------------------------------------------ the emblem ---

// A telephone handset lying from top left (earpiece) to bottom right
// (mouthpiece), its back bowed towards the bottom left: a quarter ring about
// the top-right corner of its square, thick at both ends. `size` is the side
// of that square, (left, top) its corner.
Sdf handset(float left, float top, float size) {
  // Designed in a square of 18 units.
  const float s = size / 18;
  const float cx = left + 18 * s, cy = top;  // centre of the bow
  const float outer = 18 * s;
  const float handle_hw = 1.7f * s;
  // The handle stops short of the square's edges, so its round ends stay
  // inside the blocks at either end.
  const float inset = 0.13f;  // radians
  const Sdf handle = arc(cx, cy, outer - handle_hw, pi / 2 + inset, pi - inset, handle_hw);
  // Each end: a rounded block reaching inwards from the back, its end face on
  // the square's edge.
  const float depth = 5.6f * s, along = 5.4f * s, round = 1.4f * s;
  const Sdf ear = box(left + depth / 2, top + along / 2, depth / 2, along / 2, round);
  const Sdf mouth = box(left + 18 * s - along / 2, top + 18 * s - depth / 2, along / 2, depth / 2,
                        round);
  return blend(blend(handle, ear, 1.2f * s), mouth, 1.2f * s);
}

// A loudspeaker facing right: a small box and a cone, in a square of 16
// units at (left, top); its straight edges lie on pixel edges at size 16.
Sdf speaker(float left, float top, float size) {
  const float s = size / 16;
  const auto p = [&](float x, float y) { return std::pair{left + x * s, top + y * s}; };
  const Sdf body = box(left + 2 * s, top + 8 * s, 1 * s, 2 * s, 0.4f * s);
  const Sdf cone = polygon({p(3, 6), p(7, 2.8f), p(7, 13.2f), p(3, 10)});
  return unite({body, cone});
}

// --------------------------------------------------------- the wordmark ---

// Strokes of the capital letters used, in a box 10 units high (stroke centres
// from y = 0 to y = 10), and the letter's width in the same units.
struct Letter {
  char c;
  float width;
  std::function<Sdf(float x, float y, float u, float hw)> strokes;  // at (x, y), u px per unit
};

const std::vector<Letter> &letters() {
  using P = float;
  static const std::vector<Letter> table = {
      {'S', 6.0f,
       [](P x, P y, P u, P hw) {
         return unite({arc(x + 3 * u, y + 2.5f * u, 2.7f * u, pi / 2, 2 * pi - 0.55f, hw),
                       arc(x + 3 * u, y + 7.5f * u, 2.7f * u, -pi / 2, pi - 0.55f, hw)});
       }},
      {'I', 0.0f, [](P x, P y, P u, P hw) { return segment(x, y, x, y + 10 * u, hw); }},
      {'P', 5.5f,
       [](P x, P y, P u, P hw) {
         return unite({segment(x, y, x, y + 10 * u, hw), segment(x, y, x + 3 * u, y, hw),
                       segment(x, y + 5.5f * u, x + 3 * u, y + 5.5f * u, hw),
                       arc(x + 3 * u, y + 2.75f * u, 2.75f * u, -pi / 2, pi / 2, hw)});
       }},
      {'H', 6.0f,
       [](P x, P y, P u, P hw) {
         return unite({segment(x, y, x, y + 10 * u, hw),
                       segment(x + 6 * u, y, x + 6 * u, y + 10 * u, hw),
                       segment(x, y + 5 * u, x + 6 * u, y + 5 * u, hw)});
       }},
      {'O', 7.0f,
       [](P x, P y, P u, P hw) {
         return unite({arc(x + 3.5f * u, y + 3.5f * u, 3.5f * u, pi, 2 * pi, hw),
                       arc(x + 3.5f * u, y + 6.5f * u, 3.5f * u, 0, pi, hw),
                       segment(x, y + 3.5f * u, x, y + 6.5f * u, hw),
                       segment(x + 7 * u, y + 3.5f * u, x + 7 * u, y + 6.5f * u, hw)});
       }},
      {'N', 6.0f,
       [](P x, P y, P u, P hw) {
         return unite({segment(x, y, x, y + 10 * u, hw),
                       segment(x + 6 * u, y, x + 6 * u, y + 10 * u, hw),
                       segment(x, y, x + 6 * u, y + 10 * u, hw)});
       }},
      {'E', 5.0f,
       [](P x, P y, P u, P hw) {
         return unite({segment(x, y, x, y + 10 * u, hw), segment(x, y, x + 5 * u, y, hw),
                       segment(x, y + 5 * u, x + 4.4f * u, y + 5 * u, hw),
                       segment(x, y + 10 * u, x + 5 * u, y + 10 * u, hw)});
       }},
  };
  return table;
}

constexpr float letter_gap = 3.6f;  // units between letters
constexpr float word_gap = 7.0f;    // units for a space

float text_width(const std::string &text) {
  float w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      w += word_gap;
      continue;
    }
    for (const Letter &l : letters())
      if (l.c == text[i]) w += l.width;
    if (i + 1 < text.size() && text[i + 1] != ' ') w += letter_gap;
  }
  return w;
}

// The text centred on column cx, its caps from row top, u px per unit.
Sdf wordmark(const std::string &text, float cx, float top, float u, float hw) {
  std::vector<Sdf> parts;
  float x = cx - text_width(text) * u / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      x += word_gap * u;
      continue;
    }
    for (const Letter &l : letters())
      if (l.c == text[i]) {
        parts.push_back(l.strokes(x, top, u, hw));
        x += l.width * u;
      }
    if (i + 1 < text.size() && text[i + 1] != ' ') x += letter_gap * u;
  }
  return unite(parts);
}

// -------------------------------------------------------------- pictures ---

// Title bar: pale blue-grey, lighter at the top, a fine darker line along the
// bottom edge to set it off from the screen below. Plain rows, no dither: the
// icons drawn over its right end repeat the same rows.
Rgb title_background(int, int y) {
  if (y == 0) return hex(0xfbfcfe);
  if (y == 17) return hex(0x8fa3b8);
  return mix(hex(0xf1f5f9), hex(0xd3dde8), (y - 1) / 15.0f);
}

pic::Image draw_title() {
  Canvas c(160, 18, title_background);
  return to_panel(c, false);
}

// The icons cover rows 0 to 15 of the title bar, the call icon columns 128 to
// 143, the mute icon 144 to 159.
pic::Image draw_call() {
  Canvas c(16, 16, [](int x, int y) { return title_background(x + 128, y); });
  c.paint(handset(1.5f, 1.5f, 13), hex(0x1e8c3f));
  return to_panel(c, false);
}

pic::Image draw_mute() {
  Canvas c(16, 16, [](int x, int y) { return title_background(x + 144, y); });
  c.paint(speaker(0, 0, 16), hex(0x3a4756));
  // The cross's strokes run between pixel centres, two pixels wide, so that
  // they stay crisp.
  const float hw = 0.8f;
  c.paint(unite({segment(9.2f, 5.7f, 13.8f, 10.3f, hw), segment(9.2f, 10.3f, 13.8f, 5.7f, hw)}),
          hex(0xd0302c));
  return to_panel(c, false);
}

// Wallpaper: a pale sky fading to a warm white, two soft glows and two low
// waves, all within a few levels of each other so black text reads anywhere
// on it. Rows 18 to 112 are what is usually seen between the title bar and
// the band at the bottom.
float wave_1(float x) { return 84 + 6 * std::sin(x * 0.042f + 0.5f); }
float wave_2(float x) { return 98 + 5 * std::sin(x * 0.055f + 2.6f); }

pic::Image draw_wallpaper() {
  Canvas c(160, 128, [](int x, int y) {
    const float t = (y + 0.35f * x) / (127 + 0.35f * 159);
    Rgb sky = mix(hex(0xe2ecf6), hex(0xf8f4ec), smoothstep(0, 1, t));
    const auto glow = [&](float cx, float cy, float r) {
      return std::exp(-std::pow(std::hypot(x - cx, y - cy) / r, 2.0f));
    };
    sky = mix(sky, hex(0xffffff), 0.55f * glow(124, 36, 38));
    return mix(sky, hex(0xffffff), 0.35f * glow(26, 58, 30));
  });
  c.paint([](float x, float y) { return wave_1(x) - y; }, hex(0xc8d8e8), 0.30f, 5);
  c.paint([](float x, float y) { return wave_2(x) - y; }, hex(0xd2deea), 0.30f, 5);
  c.paint([](float x, float y) { return std::abs(y - wave_1(x)) - 0.5f; }, hex(0xffffff), 0.55f,
          1.5f);
  return to_panel(c, true);
}

// Start picture: deep blue, lit from behind the emblem; a pale disc holding
// the handset, a faint ring around it, and the wordmark beneath.
pic::Image draw_startup() {
  const float ex = 80, ey = 50;  // centre of the emblem
  Canvas c(160, 128, [&](int x, int y) {
    const Rgb base = mix(hex(0x14446b), hex(0x061626), smoothstep(0, 127, static_cast<float>(y)));
    const float glow = std::exp(-std::pow(std::hypot(x - ex, (y - ey) * 1.15f) / 48, 2.0f));
    return mix(base, hex(0x2f7fae), 0.55f * glow);
  });
  c.paint(arc(ex, ey, 31, 0, 2 * pi, 0.5f), hex(0xbfe3f2), 0.22f);
  c.paint(arc(ex, ey, 36.5f, 0, 2 * pi, 0.45f), hex(0xbfe3f2), 0.1f);
  c.paint(circle(ex, ey, 25), hex(0xf2f8fb));
  // Set a little up and right of centre: the bow puts its weight low left.
  c.paint(handset(ex - 13, ey - 15, 28), hex(0x14446b));
  c.paint(wordmark("SIP PHONE", 80, 92, 1.0f, 0.85f), hex(0xf2f8fb));
  c.paint(segment(72, 110, 88, 110, 0.6f), hex(0x5fb3d8));
  return to_panel(c, true);
}

// A screen as the server might compose it, for the preview only: the
// wallpaper under the title bar with both icons, black text in the display
// area and the black band at the bottom.
pic::Image draw_screen(const pic::Image &wallpaper, const pic::Image &title,
                       const pic::Image &call, const pic::Image &mute) {
  Canvas c(160, 128, [&](int x, int y) {
    if (y < 18) {
      if (y < 16 && x >= 144) return hex(mute.pixels[static_cast<size_t>(y) * 16 + x - 144]);
      if (y < 16 && x >= 128) return hex(call.pixels[static_cast<size_t>(y) * 16 + x - 128]);
      return hex(title.pixels[static_cast<size_t>(y) * 160 + x]);
    }
    if (y >= 113) return hex(0);
    return hex(wallpaper.pixels[static_cast<size_t>(y) * 160 + x]);
  });
  const Rgb black = hex(0);
  c.paint(wordmark("PHONE", 80, 3, 1.1f, 0.7f), black);
  c.paint(wordmark("OPEN SIP", 36, 28, 1.1f, 0.7f), black);
  c.paint(wordmark("NOISE", 120, 50, 1.1f, 0.7f), black);
  c.paint(wordmark("HOPE SPIN", 60, 78, 1.1f, 0.7f), black);
  c.paint(wordmark("SHINE PONS", 86, 98, 1.1f, 0.7f), black);
  c.paint(wordmark("NONE", 80, 116, 0.9f, 0.6f), hex(0xffffff));
  return to_panel(c, false);
}

struct Picture {
  const char *name;
  int width, height;
  pic::Image (*draw)();
};

const Picture pictures[] = {
    {"startup", 160, 128, draw_startup}, {"wallpaper", 160, 128, draw_wallpaper},
    {"title", 160, 18, draw_title},      {"mute", 16, 16, draw_mute},
    {"call", 16, 16, draw_call},
};

bool write_preview(const std::string &dir, const std::string &name, const pic::Image &img,
                   std::string *error) {
  return pic::write_png(dir + "/" + name + ".png",
                        pic::magnify(pic::to_panel_colours(img), img.width > 16 ? 4 : 12), error);
}

}  // namespace

int main(int argc, char **argv) {
  std::string out_dir, preview_dir;
  bool usage_ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--preview" && i + 1 < argc)
      preview_dir = argv[++i];
    else if (out_dir.empty() && !arg.empty() && arg[0] != '-')
      out_dir = arg;
    else
      usage_ok = false;
  }
  if (!usage_ok || out_dir.empty()) {
    fprintf(stderr, "usage: uisvr-draw-artwork ASSETS_DIR [--preview DIR]\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out_dir + "/src", ec);
  if (!preview_dir.empty()) std::filesystem::create_directories(preview_dir, ec);

  std::vector<pic::Image> drawn;
  for (const Picture &p : pictures) {
    drawn.push_back(p.draw());
    const pic::Image &img = drawn.back();
    if (img.width != p.width || img.height != p.height) {
      fprintf(stderr, "uisvr-draw-artwork: %s drawn at the wrong size\n", p.name);
      return 1;
    }
    std::string error;
    const std::string base = p.name;
    if (!pic::write_png(out_dir + "/src/" + base + ".png", img, &error) ||
        !pic::write_panel_bmp(out_dir + "/" + base + ".bmp", img, &error) ||
        (!preview_dir.empty() && !write_preview(preview_dir, base, img, &error))) {
      fprintf(stderr, "uisvr-draw-artwork: %s\n", error.c_str());
      return 1;
    }
  }
  std::string error;
  if (!preview_dir.empty() &&
      !write_preview(preview_dir, "screen", draw_screen(drawn[1], drawn[2], drawn[4], drawn[3]),
                     &error)) {
    fprintf(stderr, "uisvr-draw-artwork: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
