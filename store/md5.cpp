// MD5 message digest after RFC 1321: 64-byte blocks, four rounds of sixteen
// steps on the state words A, B, C, D, input and output little-endian.
#include "store/md5.h"

#include <cstring>

namespace {

// T[i] = floor(2^32 * |sin(i + 1)|), i = 0..63 (RFC 1321, section 3.4).
constexpr uint32_t md5_sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr int md5_shift[4][4] = {
    {7, 12, 17, 22},
    {5, 9, 14, 20},
    {4, 11, 16, 23},
    {6, 10, 15, 21},
};

// First message word of each round and the step between words (mod 16).
constexpr int md5_word_start[4] = {0, 1, 5, 0};
constexpr int md5_word_step[4] = {1, 5, 3, 7};

constexpr uint8_t md5_padding[64] = {0x80};

constexpr uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t load_le32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store_le32(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

void MD5Init(MD5_CTX *ctx) {
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  ctx->count[0] = 0;
  ctx->count[1] = 0;
  std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void MD5Transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; i++) x[i] = load_le32(block + 4 * i);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; i++) {
    const int round = i / 16;
    uint32_t f;
    switch (round) {
      case 0: f = (b & c) | (~b & d); break;   // F
      case 1: f = (b & d) | (c & ~d); break;   // G
      case 2: f = b ^ c ^ d; break;            // H
      default: f = c ^ (b | ~d); break;        // I
    }
    const int k = (md5_word_start[round] + md5_word_step[round] * (i % 16)) % 16;
    const uint32_t sum = a + f + x[k] + md5_sine[i];
    a = d;
    d = c;
    c = b;
    b = b + rotl(sum, md5_shift[round][i % 4]);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

// Hashes every whole block as it completes and keeps the rest in `buffer`.
void MD5Update(MD5_CTX *ctx, const void *data, size_t length) {
  const auto *in = static_cast<const uint8_t *>(data);
  size_t index = (ctx->count[0] >> 3) & 0x3f;

  // The bit count is 64 bits wide, kept as two words.
  const uint64_t bits = (uint64_t(ctx->count[1]) << 32 | ctx->count[0]) + (uint64_t(length) << 3);
  ctx->count[0] = uint32_t(bits);
  ctx->count[1] = uint32_t(bits >> 32);

  size_t done = 0;
  const size_t room = 64 - index;
  if (length >= room) {
    std::memcpy(ctx->buffer + index, in, room);
    MD5Transform(ctx->state, ctx->buffer);
    for (done = room; done + 64 <= length; done += 64) MD5Transform(ctx->state, in + done);
    index = 0;
  }
  if (length > done) std::memcpy(ctx->buffer + index, in + done, length - done);
}

// Pads to 56 bytes mod 64, appends the bit count, and wipes the context.
void MD5Final(uint8_t digest[16], MD5_CTX *ctx) {
  uint8_t bits[8];
  store_le32(bits, ctx->count[0]);
  store_le32(bits + 4, ctx->count[1]);

  const size_t index = (ctx->count[0] >> 3) & 0x3f;
  const size_t pad = index < 56 ? 56 - index : 120 - index;
  MD5Update(ctx, md5_padding, pad);
  MD5Update(ctx, bits, sizeof bits);

  for (int i = 0; i < 4; i++) store_le32(digest + 4 * i, ctx->state[i]);
  std::memset(ctx, 0, sizeof *ctx);
}

void MD5(const void *data, size_t length, uint8_t *digest) {
  MD5_CTX ctx;
  MD5Init(&ctx);
  MD5Update(&ctx, data, length);
  MD5Final(digest, &ctx);
}
