// The page's files (sim/web/), built into the binary by sim/web/embed.cmake
// so that uisvr-sim needs nothing beside it.
#pragma once

#include <cstddef>

namespace simulator {

struct WebAsset {
  const char *path;          // "/index.html"
  const char *content_type;  // "text/html; charset=utf-8"
  const unsigned char *data;
  size_t size;
};

extern const WebAsset web_assets[];
extern const size_t web_asset_count;

}  // namespace simulator
