// Operations on pictures: the panel frame as a picture, resampling, and the
// panel's 6-bit colours.
#include <algorithm>
#include <cmath>

#include "tools/picture.h"

namespace pic {

namespace {

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

// One destination pixel along an axis: the source pixels it takes and their
// weights, which sum to 1.
struct Tap {
  int first;                  // first source index
  std::vector<float> weight;  // for first, first + 1, ...
};

// Area averaging when the axis shrinks (or keeps its size): each destination
// pixel covers an interval of source pixels, partly covered ones weighed by
// their share. Bilinear when it grows, with pixel centres aligned.
std::vector<Tap> axis_taps(int src, int dst) {
  std::vector<Tap> taps(static_cast<size_t>(dst));
  const double ratio = static_cast<double>(src) / dst;
  for (int i = 0; i < dst; ++i) {
    Tap &t = taps[static_cast<size_t>(i)];
    if (dst <= src) {
      const double lo = i * ratio, hi = (i + 1) * ratio;
      t.first = static_cast<int>(std::floor(lo));
      const int last = std::min(src - 1, static_cast<int>(std::ceil(hi)) - 1);
      for (int j = t.first; j <= last; ++j) {
        const double cover = std::min<double>(hi, j + 1) - std::max<double>(lo, j);
        t.weight.push_back(static_cast<float>(cover / ratio));
      }
    } else {
      const double centre = std::clamp((i + 0.5) * ratio - 0.5, 0.0, src - 1.0);
      t.first = std::min(static_cast<int>(centre), src - 1);
      const float f = static_cast<float>(centre - t.first);
      t.weight.push_back(1 - f);
      if (t.first + 1 < src) t.weight.push_back(f);
    }
  }
  return taps;
}

uint32_t to_byte(float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }

uint32_t panel_component(uint32_t c8) { return expand6(c8 >> 2); }

}  // namespace

Image frame_to_image(const uint8_t *frame, size_t size) {
  Image img;
  if (!frame || size != panel_frame_bytes) return img;
  img.width = panel_width;
  img.height = panel_height;
  img.pixels.resize(size / 3);
  for (size_t k = 0; k < img.pixels.size(); ++k)
    img.pixels[k] = rgb(expand6(frame[3 * k]), expand6(frame[3 * k + 1]), expand6(frame[3 * k + 2]));
  return img;
}

Image scale_to(const Image &src, int width, int height) {
  Image out;
  if (!is_valid(src) || !size_fits(width, height)) return out;
  const std::vector<Tap> across = axis_taps(src.width, width);
  const std::vector<Tap> down = axis_taps(src.height, height);

  // Rows first: src.height rows of width pixels, three floats each.
  std::vector<float> wide(static_cast<size_t>(src.height) * width * 3);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < width; ++x) {
      const Tap &t = across[static_cast<size_t>(x)];
      float acc[3] = {0, 0, 0};
      for (size_t j = 0; j < t.weight.size(); ++j) {
        const uint32_t c = src.pixels[static_cast<size_t>(y) * src.width + t.first + j];
        for (int i = 0; i < 3; ++i) acc[i] += t.weight[j] * ((c >> (16 - 8 * i)) & 0xff);
      }
      std::copy(acc, acc + 3, &wide[(static_cast<size_t>(y) * width + x) * 3]);
    }

  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const Tap &t = down[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x) {
      float acc[3] = {0, 0, 0};
      for (size_t j = 0; j < t.weight.size(); ++j) {
        const float *p = &wide[((t.first + j) * width + x) * 3];
        for (int i = 0; i < 3; ++i) acc[i] += t.weight[j] * p[i];
      }
      out.pixels[static_cast<size_t>(y) * width + x] =
          rgb(to_byte(acc[0]), to_byte(acc[1]), to_byte(acc[2]));
    }
  }
  return out;
}

Image magnify(const Image &src, int factor) {
  Image out;
  if (!is_valid(src) || factor < 1 || src.width > max_picture_side / factor ||
      src.height > max_picture_side / factor ||
      !size_fits(int64_t{src.width} * factor, int64_t{src.height} * factor))
    return out;
  out.width = src.width * factor;
  out.height = src.height * factor;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<size_t>(y) * out.width + x] =
          src.pixels[static_cast<size_t>(y / factor) * src.width + x / factor];
  return out;
}

Image to_panel_colours(const Image &img) {
  Image out = img;
  for (uint32_t &c : out.pixels)
    c = rgb(panel_component(c >> 16 & 0xff), panel_component(c >> 8 & 0xff),
            panel_component(c & 0xff));
  return out;
}

}  // namespace pic
