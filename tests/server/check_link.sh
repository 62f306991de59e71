#!/usr/bin/env bash
# check_link.sh NM READELF PROGRAM STATIC_LIBC_PARTS: fails, naming the
# symbols, when the server program takes anything of the C++ library (its
# exception support, lock-guarded statics, terminate, destructors of static
# objects (a reference to __cxa_atexit, the C library's in a dynamic program,
# or the C++ library's __aeabi_atexit on ARM), any versioned reference
# to the shared library, or a dependency on it), or, for a server with its own
# C library parts (ON), glibc's assertion message. READELF "-" leaves out the
# dependency check (a sanitized build: its runtime needs the shared C++
# library). Each of them brings tens of kilobytes into the static ARM server,
# or the whole C++ library into the memory of a dynamic one.
# In every build the allocator is the C library's, with its integrity checks:
# a program that defines malloc, free, calloc or realloc itself fails unless
# the definition is glibc's own (a static program, which has __libc_malloc).
set -euo pipefail
nm_tool=$1 readelf_tool=$2 program=$3 own_parts=$4
# Every symbol, and __cxa_atexit only where it is referenced: a static C
# library defines it for atexit().
symbols=$("$nm_tool" "$program" 2>/dev/null | awk '$NF !~ /^__cxa_atexit(@|$)/ || $(NF-1) == "U" { print $NF }')
patterns='^(__cxa_throw|__cxa_begin_catch|__gxx_personality_v0|__cxa_guard_acquire|__cxa_atexit|__aeabi_atexit|_ZSt9terminatev)(@.*)?$|@(GLIBCXX|CXXABI)_'
if [ "$own_parts" = ON ]; then
  patterns+='|^__assert_fail_base$'
fi
found=$(grep -E "$patterns" <<<"$symbols" | sort -u || true)
defined=$("$nm_tool" --defined-only "$program" 2>/dev/null | awk '{ print $NF }')
if grep -qxE 'malloc|free|calloc|realloc' <<<"$defined" && ! grep -qx __libc_malloc <<<"$defined"; then
  found=$(printf '%s\n%s' "$found" "an allocator of its own: $(grep -xE 'malloc|free|calloc|realloc' <<<"$defined" | tr '\n' ' ')")
fi
if [ "$readelf_tool" != - ]; then
  needs=$("$readelf_tool" -d "$program" | sed -n 's/.*(NEEDED).*\[\(libstdc++.*\)\]/needs \1/p')
  found=$(printf '%s\n%s' "$found" "$needs" | sed '/^$/d')
fi
if [ -n "$found" ]; then
  echo "$program links what it should not:"
  echo "$found"
  exit 1
fi
echo "$program: no C++ library parts, the C library's allocator$([ "$own_parts" = ON ] && echo ', no glibc assertion message')"
