// The registry tests' common ground: a device root of the test's own, the
// partitions and their operations, entry tables laid out byte by byte, and
// the comparisons of images that judge a write.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/md5.h"
#include "store/registry.h"

namespace regtest {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

inline constexpr size_t IMAGE_SIZE = 64 * 1024;  // holds the default layout (33536 bytes) past 4096

// The two partitions and their operations.
struct partition {
  const char *device;
  int base;
  int (*write)(const char *name, const void *data, int length);
  int (*read)(const char *name, void *buf, int size);
};
inline constexpr partition syscfg_part = {"/dev/syscfg", SYSCFG_BASE, write_registry, read_registry};
inline constexpr partition hwinfo_part = {"/dev/hwinfo", HWINFO_BASE, write_hwinfo, read_hwinfo};

// One entry of a table as the test lays it out.
struct table_entry {
  std::string name;  // all 16 bytes used: no terminator
  int32_t capacity;
  int32_t length;
};
using table = std::vector<table_entry>;

inline const table default_table = {{"hwinfo", 512, 0}, {"syscfg", 32768, 0}};

inline table with_length(table t, const std::string &area, int32_t length) {
  for (table_entry &e : t)
    if (e.name == area) e.length = length;
  return t;
}

inline void put_le32(uint8_t *p, int32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// The 212 header bytes as they lie on the partition, stamped.
inline bytes encode_header(const table &t) {
  bytes h(212, 0);
  std::memcpy(h.data(), "REG", 4);
  for (size_t i = 0; i < t.size(); i++) {
    uint8_t *e = h.data() + 20 + 24 * i;
    std::memcpy(e, t[i].name.data(), std::min<size_t>(t[i].name.size(), 16));
    put_le32(e + 16, t[i].capacity);
    put_le32(e + 20, t[i].length);
  }
  MD5(h.data() + 20, 192, h.data() + 4);
  return h;
}

inline bytes pattern(size_t size, unsigned seed) {
  bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(i * seed + seed / 2);
  return b;
}

// The first offset outside all `ranges` (half-open) where the images differ,
// or -1.
inline long first_change_outside(const bytes &before, const bytes &after,
                          const std::vector<std::pair<size_t, size_t>> &ranges) {
  for (size_t i = 0; i < std::min(before.size(), after.size()); i++) {
    const bool inside = std::any_of(ranges.begin(), ranges.end(),
                                    [i](auto r) { return i >= r.first && i < r.second; });
    if (!inside && before[i] != after[i]) return long(i);
  }
  return before.size() == after.size() ? -1 : long(std::min(before.size(), after.size()));
}

// Cases show as their names in listings and failures, not as raw bytes.
template <class Case>
  requires requires(const Case &c) { c.what; }
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.what;
}

// Each test gets a device root of its own with an empty dev/.
class Registry : public testing::Test {
 protected:
  // Where the root is made.
  virtual std::string scratch() const { return testing::TempDir(); }

  void SetUp() override {
    std::string dir = scratch() + "registry-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    root_ = dir;
    fs::create_directory(root_ / "dev");
    setenv("UISVR_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("UISVR_ROOT");
    fs::remove_all(root_);
  }

  fs::path file(const char *device) const { return root_ / (device + 1); }

  void make_image(const char *device, const bytes &contents) {
    std::ofstream(file(device), std::ios::binary)
        .write(reinterpret_cast<const char *>(contents.data()), std::streamsize(contents.size()));
  }

  bytes image(const char *device) const {
    std::ifstream in(file(device), std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
  }

  static void begin_stderr() { testing::internal::CaptureStderr(); }
  // What went to stderr, every "registry.cpp:<line>:" as "registry.cpp:N:".
  static std::string end_stderr() {
    std::string text = testing::internal::GetCapturedStderr();
    constexpr std::string_view file = "registry.cpp:";
    for (size_t at = text.find(file); at != std::string::npos; at = text.find(file, at)) {
      at += file.size();
      const size_t digits = text.find_first_not_of("0123456789", at);
      if (digits != at) text.replace(at, digits - at, "N");
    }
    return text;
  }

  fs::path root_;
};

}  // namespace regtest
