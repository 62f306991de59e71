// The static server's heap: blocks keep their bytes, never overlap, are
// aligned as asked, and grow and shrink with realloc's semantics, through
// long runs of mixed requests that merge and split blocks across arenas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/heap.h"

namespace {

struct live_block {
  unsigned char *bytes;
  size_t size;
  unsigned char fill;
};

bool aligned(const void *p, size_t to) { return reinterpret_cast<uintptr_t>(p) % to == 0; }

void expect_filled(const live_block &b) {
  for (size_t i = 0; i < b.size; ++i)
    if (b.bytes[i] != b.fill) {
      ADD_FAILURE() << "block of " << b.size << " bytes changed at byte " << i;
      return;
    }
}

void expect_disjoint(std::vector<live_block> blocks) {
  std::sort(blocks.begin(), blocks.end(), [](auto &a, auto &b) { return a.bytes < b.bytes; });
  for (size_t i = 1; i < blocks.size(); ++i)
    ASSERT_LE(blocks[i - 1].bytes + heap_usable_size(blocks[i - 1].bytes), blocks[i].bytes)
        << "blocks overlap";
}

// A size from each range the heap treats apart: tiny, small, near the large
// limit, large.
size_t pick_size(std::mt19937 &rng) {
  switch (rng() % 8) {
    case 0: return rng() % 16;
    case 1: return heap_large_size - 64 + rng() % 128;
    case 2: return heap_large_size + rng() % (3 * heap_large_size);
    case 3: return 1000 + rng() % 60000;
    default: return 16 + rng() % 600;
  }
}

}  // namespace

TEST(HeapTest, MixedRequestsKeepEveryBlocksBytes) {
  std::mt19937 rng(7);
  std::vector<live_block> live;
  for (int step = 0; step < 20000; ++step) {
    const unsigned op = rng() % 10;
    if (op < 4 || live.empty()) {
      const size_t size = pick_size(rng);
      const size_t alignment = rng() % 6 == 0 ? size_t(1) << (rng() % 13) : 0;
      auto *p = static_cast<unsigned char *>(alignment != 0 ? heap_aligned(alignment, size) : heap_alloc(size));
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(aligned(p, alignment != 0 ? std::max(alignment, alignof(std::max_align_t)) : alignof(std::max_align_t)));
      ASSERT_GE(heap_usable_size(p), size);
      live_block b{p, size, static_cast<unsigned char>(rng())};
      memset(p, b.fill, size);
      live.push_back(b);
    } else if (op < 7) {
      const size_t i = rng() % live.size();
      expect_filled(live[i]);
      heap_free(live[i].bytes);
      live[i] = live.back();
      live.pop_back();
    } else {
      live_block &b = live[rng() % live.size()];
      expect_filled(b);
      const size_t size = rng() % 2 ? pick_size(rng) : b.size + rng() % 64;
      auto *p = static_cast<unsigned char *>(heap_realloc(b.bytes, size == 0 ? 1 : size));
      ASSERT_NE(p, nullptr);
      b.bytes = p;
      b.size = std::min(b.size, size == 0 ? size_t(1) : size);
      expect_filled(b);
      b.size = size == 0 ? 1 : size;
      memset(p, b.fill, b.size);
    }
    if (step % 1000 == 0) expect_disjoint(live);
  }
  for (auto &b : live) {
    expect_filled(b);
    heap_free(b.bytes);
  }
}

TEST(HeapTest, CAllocatorEdgeCases) {
  EXPECT_EQ(heap_usable_size(nullptr), 0u);
  heap_free(nullptr);

  void *p = heap_realloc(nullptr, 40);  // realloc of null allocates
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap_realloc(p, 0), nullptr);  // and of size 0 releases

  for (size_t count : {size_t(1), size_t(1000), heap_large_size}) {
    auto *z = static_cast<unsigned char *>(heap_calloc(count, 3));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(std::all_of(z, z + count * 3, [](unsigned char c) { return c == 0; }));
    memset(z, 0xff, count * 3);
    heap_free(z);
  }
  errno = 0;
  EXPECT_EQ(heap_calloc(SIZE_MAX / 2, 3), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  errno = 0;
  EXPECT_EQ(heap_alloc(SIZE_MAX - 8), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  errno = 0;
  EXPECT_EQ(heap_aligned(24, 10), nullptr);
  EXPECT_EQ(errno, EINVAL);
}

TEST(HeapTest, ReleasedBlocksAreReused) {
  // Freed neighbours merge: a block as large as several freed ones fits
  // where they were, and a freed block is handed out again.
  std::vector<void *> small;
  for (int i = 0; i < 64; ++i) small.push_back(heap_alloc(100));
  void *after = heap_alloc(100);  // keeps the run from reaching the arena's end
  for (void *p : small) heap_free(p);
  void *merged = heap_alloc(60 * 100);
  EXPECT_GE(merged, small.front() < small.back() ? small.front() : small.back());
  EXPECT_LT(static_cast<char *>(merged), static_cast<char *>(std::max(small.front(), small.back())) + 100);
  heap_free(merged);
  heap_free(after);
  void *a = heap_alloc(500);
  heap_free(a);
  EXPECT_EQ(heap_alloc(500), a);
}
