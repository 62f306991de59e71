// Flash registry: up to eight named binary areas on a raw partition, behind a
// header whose entry table is protected by an MD5 digest.
//
// Layout from the registry's base offset (0 on /dev/syscfg, 4096 on
// /dev/hwinfo): magic "REG\0", digest of the entry table, 8 entries of 24
// bytes, a 44-byte gap, then the data areas from offset 256, each as long as
// its entry's capacity. Writes go through whole 4096-byte blocks.
#pragma once

#include <cstdint>

constexpr int REG_BLOCK_SIZE = 4096;   // unit of every registry write
constexpr int REG_DATA_OFFSET = 256;   // first data area, from the base
constexpr int REG_ENTRIES = 8;
constexpr int SYSCFG_BASE = 0;         // registry base on /dev/syscfg
constexpr int HWINFO_BASE = 4096;      // registry base on /dev/hwinfo

struct reg_entry {
  char name[16];     // NUL-terminated and NUL-padded; unused entry all zero
  int32_t capacity;  // bytes reserved for the area
  int32_t length;    // bytes the area holds now
};
static_assert(sizeof(reg_entry) == 24);

struct reg_header {
  char magic[4];                   // "REG" and a zero byte
  uint8_t digest[16];              // MD5 of `entries`
  reg_entry entries[REG_ENTRIES];  // the entry table
};
static_assert(sizeof(reg_header) == 212);

// The layout a write falls back to when the partition has no valid header:
// "hwinfo" 512 bytes, "syscfg" 32768 bytes, digest still zero.
extern const reg_header default_reg;

// Stores `length` bytes under `name`; the count stored or -1.
int writeregistry(const char *device, const char *name, const void *data, int length, int base);
// Reads at most `size` bytes of `name`; the count read or -1. Not terminated.
int readregistry(const char *device, const char *name, void *buf, int size, int base);

int write_registry(const char *name, const void *data, int length);  // /dev/syscfg
int write_hwinfo(const char *name, const void *data, int length);    // /dev/hwinfo
int read_registry(const char *name, void *buf, int size);            // /dev/syscfg
int read_hwinfo(const char *name, void *buf, int size);              // /dev/hwinfo

// readregistry that prints nothing on any failure: for the system
// configuration look-up, where a blank or missing registry is a normal state.
int readregistry_quiet(const char *device, const char *name, void *buf, int size, int base);
// The bytes `name` holds, at most `limit`, in a buffer of just that size that
// the caller frees: the count, -1 when it cannot be read, or
// REG_COPY_NO_MEMORY when the buffer cannot be had, printing nothing (the
// caller logs what it needs). `*copy` is null unless the count is above 0.
constexpr int REG_COPY_NO_MEMORY = -2;
int readregistry_copy_quiet(const char *device, const char *name, int limit, int base,
                            char **copy);

int check_registry_header(const void *header);  // 1 valid, 0 not
void stamp_registry_header(void *header);       // recomputes the digest
