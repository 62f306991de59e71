// The heap of the static server: arenas of boundary-tagged blocks with free
// lists by size class, and a mapping of its own for each large block.
#include "runtime/heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Each block starts with its head; the caller's bytes follow it. `size` is
// the whole block's, head included, with the flags in its low bits.
struct head {
  size_t prev_size;  // size of the block before (arena blocks), or the offset of the head in its mapping
  size_t size;       // block size | flags
};
// A free block keeps its list links where the caller's bytes were.
struct free_links {
  head *next;
  head *prev;
};

constexpr size_t ALIGN = alignof(std::max_align_t);
constexpr size_t round_up(size_t n, size_t to) { return (n + to - 1) & ~(to - 1); }
constexpr size_t HDR = round_up(sizeof(head), ALIGN);
constexpr size_t MIN_BLOCK = round_up(HDR + sizeof(free_links), ALIGN);
constexpr size_t IN_USE = 1;  // the block is the caller's
constexpr size_t MAPPED = 2;  // a large block: a mapping of its own
constexpr size_t FIRST = 4;   // the first block of its arena: none before it
constexpr size_t FLAGS = 7;
static_assert(ALIGN > FLAGS);
constexpr size_t ARENA_SIZE = 256 * 1024;
constexpr int BINS = 64;  // size class: bit width of the block size, less one

// The free lists, kept at the start of the first arena.
struct heap_state {
  head *bins[BINS];
  uint64_t nonempty;   // bit b set when bins[b] has a block
  head *first_block;   // the first arena's first block, never unmapped
};

heap_state *g_heap = nullptr;

size_t size_of(const head *h) { return h->size & ~FLAGS; }
head *at(void *p, size_t offset) { return reinterpret_cast<head *>(static_cast<char *>(p) + offset); }
head *next_of(head *h) { return at(h, size_of(h)); }
head *prev_of(head *h) { return reinterpret_cast<head *>(reinterpret_cast<char *>(h) - h->prev_size); }
free_links *links(head *h) { return reinterpret_cast<free_links *>(reinterpret_cast<char *>(h) + HDR); }
void *payload(head *h) { return reinterpret_cast<char *>(h) + HDR; }
head *head_of(const void *p) { return reinterpret_cast<head *>(const_cast<char *>(static_cast<const char *>(p)) - HDR); }
int bin_of(size_t size) { return std::bit_width(size) - 1; }

void bin_insert(head *h) {
  const int b = bin_of(size_of(h));
  free_links *l = links(h);
  l->prev = nullptr;
  l->next = g_heap->bins[b];
  if (l->next != nullptr) links(l->next)->prev = h;
  g_heap->bins[b] = h;
  g_heap->nonempty |= uint64_t(1) << b;
}

void bin_remove(head *h) {
  const int b = bin_of(size_of(h));
  free_links *l = links(h);
  if (l->prev != nullptr) links(l->prev)->next = l->next;
  else g_heap->bins[b] = l->next;
  if (l->next != nullptr) links(l->next)->prev = l->prev;
  if (g_heap->bins[b] == nullptr) g_heap->nonempty &= ~(uint64_t(1) << b);
}

void *map(size_t length) {
  void *p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// Frees an arena block: merged with free neighbours and listed, or, when
// that leaves a whole arena free (not the first), returned to the system.
void release(head *h) {
  size_t size = size_of(h);
  size_t first = h->size & FIRST;
  head *next = next_of(h);
  if ((next->size & IN_USE) == 0) {
    bin_remove(next);
    size += size_of(next);
  }
  if (first == 0) {
    head *prev = prev_of(h);
    if ((prev->size & IN_USE) == 0) {
      bin_remove(prev);
      size += size_of(prev);
      first = prev->size & FIRST;
      h = prev;
    }
  }
  h->size = size | first;
  next = next_of(h);
  next->prev_size = size;
  if (first != 0 && size_of(next) == 0 && h != g_heap->first_block) {
    munmap(h, size + HDR);  // the arena: this block and its end mark
    return;
  }
  bin_insert(h);
}

// Cuts an in-use block down to `need`, releasing the rest when it can hold
// a block.
void shrink(head *h, size_t need) {
  const size_t size = size_of(h);
  if (size - need < MIN_BLOCK) return;
  head *rest = at(h, need);
  rest->size = (size - need) | IN_USE;
  rest->prev_size = need;
  h->size = need | (h->size & (FIRST | IN_USE));
  next_of(rest)->prev_size = size - need;
  release(rest);
}

// A new arena with one free block (unlisted) of at least `need` bytes, the
// heap's state at its start when it is the first; null when out of memory.
head *new_arena(size_t need) {
  const size_t state = g_heap == nullptr ? round_up(sizeof(heap_state), ALIGN) : 0;
  size_t length = round_up(state + need + HDR, size_t(getpagesize()));
  if (length < ARENA_SIZE) length = ARENA_SIZE;
  void *base = map(length);
  if (base == nullptr) return nullptr;
  head *h = at(base, state);
  const size_t size = length - state - HDR;
  h->prev_size = 0;
  h->size = size | FIRST;
  head *end = at(h, size);  // the end mark: an in-use block of size 0
  end->prev_size = size;
  end->size = IN_USE;
  if (g_heap == nullptr) {
    g_heap = static_cast<heap_state *>(base);  // fresh mapping: all zero
    g_heap->first_block = h;
  }
  return h;
}

// A free block of at least `need` bytes, taken off its list; null when none.
head *find_free(size_t need) {
  if (g_heap == nullptr) return nullptr;
  const int b = bin_of(need);
  for (head *h = g_heap->bins[b]; h != nullptr; h = links(h)->next) {
    if (size_of(h) >= need) {
      bin_remove(h);
      return h;
    }
  }
  const uint64_t larger = b + 1 < BINS ? g_heap->nonempty & ~((uint64_t(2) << b) - 1) : 0;
  if (larger == 0) return nullptr;
  head *h = g_heap->bins[std::countr_zero(larger)];
  bin_remove(h);
  return h;
}

// A large block: a mapping with the caller's bytes at `alignment`.
void *map_large(size_t size, size_t alignment) {
  const size_t extra = HDR + (alignment > ALIGN ? alignment : 0);
  if (alignment > SIZE_MAX / 4 || size > SIZE_MAX / 2 - extra) {
    errno = ENOMEM;
    return nullptr;
  }
  const size_t length = round_up(size + extra, size_t(getpagesize()));
  char *base = static_cast<char *>(map(length));
  if (base == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  const uintptr_t bytes = round_up(reinterpret_cast<uintptr_t>(base) + HDR, alignment);
  head *h = head_of(reinterpret_cast<void *>(bytes));
  h->prev_size = size_t(reinterpret_cast<char *>(h) - base);
  h->size = length | MAPPED | IN_USE;
  return payload(h);
}

// The block size that holds `size` bytes (at most heap_large_size).
size_t block_size(size_t size) {
  const size_t need = round_up(size + HDR, ALIGN);
  return need < MIN_BLOCK ? MIN_BLOCK : need;
}

}  // namespace

void *heap_alloc(size_t size) {
  if (size > heap_large_size) return map_large(size, ALIGN);
  const size_t need = block_size(size);
  head *h = find_free(need);
  if (h == nullptr) h = new_arena(need);
  if (h == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  h->size |= IN_USE;
  shrink(h, need);
  return payload(h);
}

void heap_free(void *block) {
  if (block == nullptr) return;
  head *h = head_of(block);
  if ((h->size & MAPPED) != 0) {
    munmap(reinterpret_cast<char *>(h) - h->prev_size, size_of(h));
    return;
  }
  h->size &= ~IN_USE;
  release(h);
}

size_t heap_usable_size(const void *block) {
  if (block == nullptr) return 0;
  const head *h = head_of(block);
  if ((h->size & MAPPED) != 0) return size_of(h) - h->prev_size - HDR;
  return size_of(h) - HDR;
}

void *heap_realloc(void *block, size_t size) {
  if (block == nullptr) return heap_alloc(size);
  if (size == 0) {
    heap_free(block);
    return nullptr;
  }
  head *h = head_of(block);
  const size_t usable = heap_usable_size(block);
  if ((h->size & MAPPED) == 0 && size <= heap_large_size) {
    const size_t need = block_size(size);
    head *next = next_of(h);
    if (need > size_of(h) && (next->size & IN_USE) == 0 && size_of(h) + size_of(next) >= need) {
      bin_remove(next);  // grow into the free block after it
      h->size += size_of(next);
      next_of(h)->prev_size = size_of(h);
    }
    if (need <= size_of(h)) {
      shrink(h, need);
      return block;
    }
  } else if ((h->size & MAPPED) != 0 && size <= usable && size > heap_large_size) {
    return block;
  }
  void *moved = heap_alloc(size);
  if (moved == nullptr) return nullptr;
  memcpy(moved, block, usable < size ? usable : size);
  heap_free(block);
  return moved;
}

void *heap_calloc(size_t count, size_t size) {
  size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  void *block = heap_alloc(total);
  // A fresh mapping is zero already.
  if (block != nullptr && (head_of(block)->size & MAPPED) == 0) memset(block, 0, total);
  return block;
}

void *heap_aligned(size_t alignment, size_t size) {
  if (!std::has_single_bit(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  if (alignment <= ALIGN) return heap_alloc(size);
  if (size > heap_large_size || alignment > heap_large_size ||
      size + alignment + 2 * MIN_BLOCK + HDR > heap_large_size)
    return map_large(size, alignment);
  const size_t need = block_size(size);
  char *raw = static_cast<char *>(heap_alloc(need + alignment + MIN_BLOCK));
  if (raw == nullptr) return nullptr;
  head *h = head_of(raw);
  if (reinterpret_cast<uintptr_t>(raw) % alignment == 0) {
    shrink(h, need);
    return raw;
  }
  // Cut off a free block before the aligned bytes.
  const uintptr_t bytes = round_up(reinterpret_cast<uintptr_t>(raw) + MIN_BLOCK, alignment);
  const size_t lead = bytes - reinterpret_cast<uintptr_t>(raw);
  head *aligned = at(h, lead);
  aligned->size = (size_of(h) - lead) | IN_USE;
  aligned->prev_size = lead;
  next_of(aligned)->prev_size = size_of(aligned);
  h->size = lead | (h->size & FIRST);
  release(h);
  shrink(aligned, need);
  return payload(aligned);
}
