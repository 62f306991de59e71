// Flash registry: named binary areas behind a digest-protected header on a raw
// partition. Every access goes through the device layer; writes go through
// whole blocks (read, modify, write back), in an order that a power cut at
// any byte cannot turn into a valid header over half-written data (see
// write_area), and end with the data flushed.
//
// The partition is untrusted: a header with a good digest may still carry an
// impossible table, so every capacity, length and offset taken from it is
// checked before it is used to seek, read or copy.
#include "store/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/device.h"
#include "platform/log_write.h"
#include "store/md5.h"

// The "file:line" of the reporting statement, for the "%s:%d: " messages.
#define REG_WHERE __FILE_NAME__, __LINE__

constexpr reg_header default_reg = {
    {'R', 'E', 'G', '\0'},
    {},
    {
        {"hwinfo", 512, 0},
        {"syscfg", 0x8000, 0},
    },
};

namespace {

constexpr size_t REG_DIGEST_AT = offsetof(reg_header, digest);
constexpr size_t REG_TABLE_AT = offsetof(reg_header, entries);
constexpr size_t REG_TABLE_SIZE = sizeof(reg_header::entries);
static_assert(REG_DIGEST_AT == 4 && REG_TABLE_AT == 20 && REG_TABLE_SIZE == 192);

// Where an area lies, found by walking the entry table.
struct reg_area {
  int index;   // its entry
  int offset;  // its first byte, from the registry's base
};

// The entry's name as text. A name that fills all 16 bytes has no
// terminator: it is not a name the registry can hold, so it is reported as
// not terminated and never matches.
bool entry_name(const reg_entry &e, std::string_view *name) {
  const size_t n = strnlen(e.name, sizeof e.name);
  *name = std::string_view(e.name, n);
  return n < sizeof e.name;
}

// Finds `name` in the table: 0 and `*area`, or -1 after the message (when
// `loud`). The running offset is kept in 64 bits; a negative capacity on the
// way or an area that cannot be addressed with an int counts as a damaged
// table, so every offset handed out is at least REG_DATA_OFFSET and the area
// ends at or below INT_MAX.
int find_area(const reg_header &hdr, const char *name, reg_area *area, bool loud) {
  int64_t offset = REG_DATA_OFFSET;
  bool damaged = false;
  for (int i = 0; i < REG_ENTRIES; i++) {
    const reg_entry &e = hdr.entries[i];
    std::string_view entry;
    if (entry_name(e, &entry) && entry == name) {
      if (damaged || e.capacity < 0 || offset + e.capacity > INT_MAX) {
        if (loud) log_print(STDERR_FILENO, "%s:%d: registry %s: damaged entry table\n", REG_WHERE, name);
        return -1;
      }
      area->index = i;
      area->offset = int(offset);
      return 0;
    }
    if (e.capacity < 0) damaged = true;
    offset += e.capacity;
    if (offset > INT_MAX) damaged = true;
  }
  if (loud) log_print(STDERR_FILENO, "no data named %s in registry\n", name);
  return -1;
}

// One write of an area under way: the device and what goes where.
struct area_write {
  int fd;
  uint8_t *block;        // REG_BLOCK_SIZE bytes: the block being rewritten
  const char *name;      // the area, for the messages
  const uint8_t *data;   // the new contents
  int length;            // their bytes
  int base;              // the registry's first byte on the partition
  int offset;            // the area's first byte, from the base (once found)
};

// Block 0 read into the buffer, the default table taken when its header is
// not valid, the area found and the length checked: 0 with `*hdr` the new
// header (length set, stamped) and `w->offset` set, or -1 after the message.
int prepare_header(area_write *w, reg_header *hdr) {
  // errno is cleared before each transfer: a short count sets none, and "%m"
  // must not show an older, unrelated error.
  errno = 0;
  if (dev_read(w->fd, w->block, REG_BLOCK_SIZE) != REG_BLOCK_SIZE) {
    log_print(STDERR_FILENO, "cannot read registry header: %m\n");
    return -1;
  }
  if (!check_registry_header(w->block)) std::memcpy(w->block, &default_reg, sizeof default_reg);

  std::memcpy(hdr, w->block, sizeof *hdr);
  reg_area area;
  if (find_area(*hdr, w->name, &area, true) < 0) return -1;
  reg_entry &entry = hdr->entries[area.index];
  if (w->length > entry.capacity) {
    log_print(STDERR_FILENO, "%s:%d: registry %s overflow!\n", REG_WHERE, w->name);
    return -1;
  }
  if (w->length < 0) {
    log_print(STDERR_FILENO, "%s:%d: registry %s: bad length %d\n", REG_WHERE, w->name, w->length);
    return -1;
  }
  entry.length = w->length;
  stamp_registry_header(hdr);
  w->offset = area.offset;
  return 0;
}

// A write that cannot fit the partition would fail half-way and leave the
// marked header behind, and with it a registry that reads as damaged: where
// the partition's size is known, such a write fails before anything is
// written. 0, or -1 after the message.
int check_fits(const area_write &w) {
  const int64_t last_byte = int64_t(w.offset) + std::max(w.length, 1) - 1;
  if (last_byte < REG_BLOCK_SIZE) return 0;
  const off_t size = dev_partition_size(w.fd);
  const int64_t end = int64_t(w.base) + (last_byte / REG_BLOCK_SIZE + 1) * REG_BLOCK_SIZE;
  if (size >= 0 && size < end) {
    errno = 0;
    log_print(STDERR_FILENO, "%s:%d: read error: %m\n", REG_WHERE);
    return -1;
  }
  return 0;
}

// Step one: block 0 with the header marked unfinished and, when the area
// starts there, the data that falls in block 0; flushed. The bytes of data
// stored, or -1 after the message.
int write_unfinished_header(const area_write &w, const reg_header &good) {
  const bool in_block_zero = w.offset / REG_BLOCK_SIZE == 0;
  reg_header unfinished = good;
  unfinished.magic[0] = '\0';
  std::memcpy(w.block, &unfinished, sizeof unfinished);
  int stored = 0;
  if (in_block_zero) {
    stored = std::min(w.length, REG_BLOCK_SIZE - w.offset);
    if (stored > 0) std::memcpy(w.block + w.offset, w.data, size_t(stored));
  }
  if (dev_lseek(w.fd, w.base, SEEK_SET) != w.base) {
    log_print(STDERR_FILENO, "%s:%d: seek error: %m\n", REG_WHERE);
    return -1;
  }
  errno = 0;
  if (dev_write(w.fd, w.block, REG_BLOCK_SIZE) != REG_BLOCK_SIZE) {
    if (in_block_zero)
      log_print(STDERR_FILENO, "%s:%d: write regitry %s error: %m\n", REG_WHERE, w.name);  // "regitry": fixed text
    else
      log_print(STDERR_FILENO, "%s:%d: write registry header error: %m\n", REG_WHERE);
    return -1;
  }
  if (dev_sync(w.fd) < 0) {
    log_print(STDERR_FILENO, "%s:%d: write registry header error: %m\n", REG_WHERE);
    return -1;
  }
  return stored;
}

// Step two: the data blocks after block 0, each read, patched and written
// back, then flushed; an area that starts in a later block has that block
// rewritten also for a length of 0. The bytes stored in all, `stored` of
// them already by step one, or -1 after the message.
int write_data_blocks(const area_write &w, int stored) {
  const int first = w.offset / REG_BLOCK_SIZE;
  int b = first == 0 ? 1 : first;
  int pos = first == 0 ? 0 : w.offset - first * REG_BLOCK_SIZE;
  const bool more = stored < w.length || first != 0;
  while (stored < w.length || (first != 0 && b == first)) {
    const off_t at = off_t(w.base) + off_t(b) * REG_BLOCK_SIZE;
    if (dev_lseek(w.fd, at, SEEK_SET) != at) {
      log_print(STDERR_FILENO, "%s:%d: seek to %d error: %m\n", REG_WHERE, b * REG_BLOCK_SIZE);
      return -1;
    }
    errno = 0;
    if (dev_read(w.fd, w.block, REG_BLOCK_SIZE) != REG_BLOCK_SIZE) {
      log_print(STDERR_FILENO, "%s:%d: read error: %m\n", REG_WHERE);
      return -1;
    }
    const int n = std::min(w.length - stored, REG_BLOCK_SIZE - pos);
    if (n > 0) std::memcpy(w.block + pos, w.data + stored, size_t(n));
    errno = 0;
    if (dev_lseek(w.fd, at, SEEK_SET) != at ||
        dev_write(w.fd, w.block, REG_BLOCK_SIZE) != REG_BLOCK_SIZE) {
      log_print(STDERR_FILENO, "%s:%d: write regitry %s error: %m\n", REG_WHERE, w.name);  // "regitry": fixed text
      return -1;
    }
    stored += n;
    b++;
    pos = 0;
  }
  if (more && dev_sync(w.fd) < 0) {
    log_print(STDERR_FILENO, "%s:%d: write regitry %s error: %m\n", REG_WHERE, w.name);  // "regitry": fixed text
    return -1;
  }
  return stored;
}

// Step three: block 0 as it is now (the data of step one in it), with the
// valid header. 0, or -1 after the message.
int write_valid_header(const area_write &w, const reg_header &good) {
  errno = 0;
  if (dev_lseek(w.fd, w.base, SEEK_SET) != w.base ||
      dev_read(w.fd, w.block, REG_BLOCK_SIZE) != REG_BLOCK_SIZE) {
    log_print(STDERR_FILENO, "cannot read registry header: %m\n");
    return -1;
  }
  std::memcpy(w.block, &good, sizeof good);
  errno = 0;
  if (dev_lseek(w.fd, w.base, SEEK_SET) != w.base ||
      dev_write(w.fd, w.block, REG_BLOCK_SIZE) != REG_BLOCK_SIZE) {
    log_print(STDERR_FILENO, "%s:%d: write registry header error: %m\n", REG_WHERE);
    return -1;
  }
  return 0;
}

// The body of writeregistry on an open device with a block buffer; the caller
// releases both. Returns the bytes stored or -1.
//
// A power cut may stop any block write after any byte, the rest of the
// block keeping its old bytes or reading erased (0xFF). The digest covers
// only the entry table, so the new data must never lie under a valid
// header before all of it is out. Hence three steps: block 0 goes out
// first with the header marked unfinished (the magic's first byte zero,
// which no read accepts) and, when the area starts there, the data of
// block 0; then the rest of the data blocks; then block 0 again with the
// valid header. Each step is flushed before the next one starts. A cut in
// the first two steps leaves the old header (nothing of step one written)
// or one that no read accepts; a cut in the last step leaves the marked
// header or the new one over data already complete, except where block 0
// is erased behind the cut: the valid header is then in place, the areas'
// bytes in block 0 after the cut not.
int write_area(int fd, uint8_t *block, const char *name, const uint8_t *data, int length,
               int base) {
  area_write w = {fd, block, name, data, length, base, 0};
  reg_header good;
  if (prepare_header(&w, &good) < 0 || check_fits(w) < 0) return -1;
  int stored = write_unfinished_header(w, good);
  if (stored >= 0) stored = write_data_blocks(w, stored);
  if (stored < 0 || write_valid_header(w, good) < 0) return -1;
  return stored;
}

// The last header that passed its check (malloc'd at the first, kept for
// the process). A read that finds the very same bytes again need not run the
// digest over them: the result would be the same. (The configuration is
// looked up at every refresh, and the registry rarely changes.) Without the
// memory for it, every read checks its header.
reg_header *g_checked_header = nullptr;

bool header_is_valid(const reg_header &hdr) {
  if (g_checked_header != nullptr && std::memcmp(g_checked_header, &hdr, sizeof hdr) == 0) return true;
  if (!check_registry_header(&hdr)) return false;
  if (g_checked_header == nullptr) g_checked_header = static_cast<reg_header *>(std::malloc(sizeof hdr));
  if (g_checked_header != nullptr) *g_checked_header = hdr;
  return true;
}

// Finds `name` on an open device and seeks to its first byte: the bytes it
// holds, at most `size`, or -1 (with the message when `loud`).
int seek_area(int fd, const char *name, int size, int base, bool loud) {
  dev_lseek(fd, base, SEEK_SET);
  reg_header hdr;
  errno = 0;
  if (dev_read(fd, &hdr, sizeof hdr) != ssize_t(sizeof hdr)) {
    if (loud) log_print(STDERR_FILENO, "cannot read registry header: %m\n");
    return -1;
  }
  if (!header_is_valid(hdr)) return -1;

  reg_area area;
  if (find_area(hdr, name, &area, loud) < 0) return -1;
  const reg_entry &entry = hdr.entries[area.index];
  // A stored length outside its area would read another area's bytes or a
  // negative count.
  if (entry.length < 0 || entry.length > entry.capacity) {
    if (loud) log_print(STDERR_FILENO, "%s:%d: registry %s: damaged entry table\n", REG_WHERE, name);
    return -1;
  }
  if (size < 0) {
    if (loud) log_print(STDERR_FILENO, "%s:%d: registry %s: bad buffer size %d\n", REG_WHERE, name, size);
    return -1;
  }

  const off_t at = off_t(base) + area.offset;
  if (dev_lseek(fd, at, SEEK_SET) != at) {
    if (loud) log_print(STDERR_FILENO, "%s:%d: seek to %d error: %m\n", REG_WHERE, area.offset);
    return -1;
  }
  return std::min(size, entry.length);
}

// The body of readregistry on an open device; messages only when `loud`.
int read_area(int fd, const char *name, void *buf, int size, int base, bool loud) {
  const int count = seek_area(fd, name, size, base, loud);
  if (count < 0) return -1;
  errno = 0;
  if (dev_read(fd, buf, size_t(count)) != count) {
    if (loud) log_print(STDERR_FILENO, "%s:%d: read regitry %s error: %m\n", REG_WHERE, name);  // "regitry": fixed text
    return -1;
  }
  return count;
}

int read_device(const char *device, const char *name, void *buf, int size, int base, bool loud) {
  const int fd = dev_open(device, O_RDONLY);
  if (fd < 0) {
    if (loud) log_print(STDERR_FILENO, "%s:%d: cannot open device %s: %m\n", REG_WHERE, device);
    return -1;
  }
  const int result = read_area(fd, name, buf, size, base, loud);
  dev_close(fd);
  return result;
}

}  // namespace

// The magic is compared as text; the digest covers the entry table only.
int check_registry_header(const void *header) {
  const auto *h = static_cast<const uint8_t *>(header);
  if (std::strcmp(reinterpret_cast<const char *>(h), "REG") != 0) return 0;
  uint8_t digest[16];
  MD5(h + REG_TABLE_AT, REG_TABLE_SIZE, digest);
  return std::memcmp(digest, h + REG_DIGEST_AT, sizeof digest) == 0 ? 1 : 0;
}

void stamp_registry_header(void *header) {
  auto *h = static_cast<uint8_t *>(header);
  MD5(h + REG_TABLE_AT, REG_TABLE_SIZE, h + REG_DIGEST_AT);
}

int writeregistry(const char *device, const char *name, const void *data, int length, int base) {
  const int fd = dev_open(device, O_RDWR);
  if (fd < 0) {
    log_print(STDERR_FILENO, "%s:%d: cannot open device %s: %m\n", REG_WHERE, device);
    return -1;
  }
  dev_lseek(fd, base, SEEK_SET);
  auto *block = static_cast<uint8_t *>(std::malloc(REG_BLOCK_SIZE));
  if (block == nullptr) {
    dev_close(fd);
    return -1;
  }
  const int stored =
      write_area(fd, block, name, static_cast<const uint8_t *>(data), length, base);
  std::free(block);
  dev_close(fd);
  if (stored < 0) return -1;
  sync();
  sync();
  sync();
  return stored;
}

int readregistry(const char *device, const char *name, void *buf, int size, int base) {
  return read_device(device, name, buf, size, base, true);
}

int readregistry_quiet(const char *device, const char *name, void *buf, int size, int base) {
  return read_device(device, name, buf, size, base, false);
}

int readregistry_copy_quiet(const char *device, const char *name, int limit, int base,
                            char **copy) {
  *copy = nullptr;
  const int fd = dev_open(device, O_RDONLY);
  if (fd < 0) return -1;
  int count = seek_area(fd, name, limit, base, false);
  if (count > 0) {
    *copy = static_cast<char *>(std::malloc(size_t(count)));
    if (*copy == nullptr) count = REG_COPY_NO_MEMORY;
    else if (dev_read(fd, *copy, size_t(count)) != count) count = -1;
  }
  dev_close(fd);
  if (count <= 0) {
    std::free(*copy);
    *copy = nullptr;
  }
  return count;
}

int write_registry(const char *name, const void *data, int length) {
  return writeregistry("/dev/syscfg", name, data, length, SYSCFG_BASE);
}

int write_hwinfo(const char *name, const void *data, int length) {
  return writeregistry("/dev/hwinfo", name, data, length, HWINFO_BASE);
}

int read_registry(const char *name, void *buf, int size) {
  return readregistry("/dev/syscfg", name, buf, size, SYSCFG_BASE);
}

int read_hwinfo(const char *name, void *buf, int size) {
  return readregistry("/dev/hwinfo", name, buf, size, HWINFO_BASE);
}
