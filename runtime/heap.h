// A small heap for the statically linked server, which takes it as its
// malloc (server/static_libc.cpp): the C library's own allocator brings its
// statistics printing, and with it stdio and the wide-character machinery,
// into a static program. One thread only: the server runs one.
//
// Blocks of up to heap_large_size come from arenas mapped on demand, kept in
// free lists by size class and merged with free neighbours when released;
// larger blocks are mappings of their own, returned to the system on release.
#pragma once

#include <cstddef>

constexpr size_t heap_large_size = 128 * 1024;  // from here on, a mapping of its own

// malloc, free, realloc, calloc and aligned allocation with their C
// semantics: null and errno ENOMEM when out of memory; heap_realloc(p, 0)
// releases p and gives null; heap_aligned takes a power of two.
void *heap_alloc(size_t size);
void heap_free(void *block);
void *heap_realloc(void *block, size_t size);
void *heap_calloc(size_t count, size_t size);
void *heap_aligned(size_t alignment, size_t size);
// The bytes block can hold (at least what was asked for); 0 for null.
size_t heap_usable_size(const void *block);
