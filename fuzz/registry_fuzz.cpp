// Registry partition images: readregistry and writeregistry on an image file
// made from the input.
//
// Input: eight bytes of choices, then a name, then the image.
//   byte 0    bit 0: base 4096 (else 0); bit 1: a 64 KiB partition (else
//             just as long as the image); bits 2-4: the name written (the
//             table below, 7: the name from the input)
//   byte 1-2  the length written, a signed 16-bit number
//   byte 3-4  the size of the read buffers, a signed 16-bit number
//   byte 5    bit 0: the write goes first, before any read
//   byte 6-7  reserved
//   then      the name from the input, up to a zero byte
//   then      the image bytes, from the base on (zeros before it)
//
// Checked, besides memory safety: a read gives -1 or at most the buffer's
// size; a write gives -1 or exactly its length; the partition keeps its size;
// after a good write the area reads back as written; and on a registry whose
// header was valid, a good write leaves every other area as it read before,
// and so does a failed one, unless it left the registry damaged (a header
// that does not check: every read gives -1), which is what a write of several
// blocks does when it stops part way.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/hardware.h"
#include "store/registry.h"

namespace {

constexpr size_t PARTITION = 64 * 1024;

const char *const NAMES[] = {
    "hwinfo", "syscfg", "", "REG", "a", "fifteen-chars-x", "sixteen-chars-xx",
};
constexpr int NAME_COUNT = sizeof NAMES / sizeof NAMES[0];

// The image file, removed again at exit.
struct ImageFile {
  std::string path;
  ImageFile() {
    unsetenv("UISVR_ROOT");  // the path is taken as it stands
    path = fuzz::scratch_dir() + "/uisvr-registry-XXXXXX";
    int fd = mkstemp(path.data());
    FUZZ_CHECK(fd >= 0);
    close(fd);
  }
  ~ImageFile() { unlink(path.c_str()); }
};

const std::string &image_path() {
  static const ImageFile file;
  return file.path;
}

void write_image(const std::vector<uint8_t> &image) {
  int fd = open(image_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, image.data(), image.size()) == static_cast<ssize_t>(image.size()));
  close(fd);
}

off_t image_size() {
  struct stat st{};
  FUZZ_CHECK(stat(image_path().c_str(), &st) == 0);
  return st.st_size;
}

// Whether the header on the image at `base` checks now.
bool header_checks(int base) {
  reg_header hdr;
  int fd = open(image_path().c_str(), O_RDONLY | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  bool read_whole = pread(fd, &hdr, sizeof hdr, base) == static_cast<ssize_t>(sizeof hdr);
  close(fd);
  return read_whole && check_registry_header(&hdr) == 1;
}

// What a read of `name` gives: the result and the bytes.
struct Area {
  int result;
  std::vector<uint8_t> bytes;
  bool operator==(const Area &) const = default;
};

Area read_area(const char *name, int size, int base) {
  // Exactly `size` bytes, so that a read past the buffer is seen.
  std::vector<uint8_t> buf(static_cast<size_t>(std::max(size, 0)));
  int n = readregistry(image_path().c_str(), name, buf.data(), size, base);
  FUZZ_CHECK(n >= -1 && n <= std::max(size, 0));
  buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return {n, std::move(buf)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t choice = in.byte();
  auto length = static_cast<int16_t>(in.u16());
  auto read_size = static_cast<int16_t>(in.u16());
  uint8_t order = in.byte();
  in.u16();
  std::string input_name(in.until_zero());
  std::string_view body = in.rest();

  const int base = (choice & 1) != 0 ? HWINFO_BASE : SYSCFG_BASE;
  std::vector<uint8_t> image(base + body.size());
  if (!body.empty()) memcpy(image.data() + base, body.data(), body.size());
  if ((choice & 2) != 0) image.resize(std::max(image.size(), PARTITION));
  write_image(image);
  const off_t partition = image_size();

  int pick = (choice >> 2) & 7;
  const char *name = pick < NAME_COUNT ? NAMES[pick] : input_name.c_str();
  bool valid = image.size() >= base + sizeof(reg_header) && check_registry_header(image.data() + base);

  std::vector<Area> before;
  if ((order & 1) == 0)
    for (const char *other : NAMES) before.push_back(read_area(other, read_size, base));

  // Exactly `length` bytes of data, none past them.
  static const std::vector<uint8_t> pattern = [] {
    std::vector<uint8_t> p(INT16_MAX);
    for (size_t k = 0; k < p.size(); ++k) p[k] = static_cast<uint8_t>(k * 7 + 1);
    return p;
  }();
  std::vector<uint8_t> stored(pattern.begin(), pattern.begin() + std::max<int>(length, 0));
  int w = writeregistry(image_path().c_str(), name, stored.data(), length, base);
  FUZZ_CHECK(w == -1 || w == length);
  FUZZ_CHECK(image_size() == partition);

  if (w >= 0) {
    Area back = read_area(name, read_size, base);
    if (read_size >= 0) {
      FUZZ_CHECK(back.result == std::min<int>(read_size, length));
      FUZZ_CHECK(back.bytes.empty() || memcmp(back.bytes.data(), stored.data(), back.bytes.size()) == 0);
    }
  }
  if (valid && !before.empty() && (w >= 0 || header_checks(base)))
    for (int k = 0; k < NAME_COUNT; ++k)
      if (strcmp(NAMES[k], name) != 0) FUZZ_CHECK(read_area(NAMES[k], read_size, base) == before[k]);
  return 0;
}
