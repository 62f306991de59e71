// MD5 message digest (RFC 1321): the incremental operations and the one-shot
// form the registry uses.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5_CTX {
  uint32_t state[4];   // A, B, C, D
  uint32_t count[2];   // number of bits hashed, low word first
  uint8_t buffer[64];  // input not yet hashed
};

void MD5Init(MD5_CTX *ctx);
void MD5Update(MD5_CTX *ctx, const void *data, size_t length);
void MD5Final(uint8_t digest[16], MD5_CTX *ctx);
void MD5Transform(uint32_t state[4], const uint8_t block[64]);

// One-shot digest of `length` bytes at `data` into the 16 bytes at `digest`.
void MD5(const void *data, size_t length, uint8_t *digest);
