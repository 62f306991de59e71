#!/usr/bin/env bash
# The layer check's look at the built libraries, on a small tree of three
# layers whose libraries are compiled here: each use a layer may make (its
# own library's symbols, a lower layer's, the C library's, a symbol no layer
# defines) passes, and a use of a higher layer's symbol is named with the
# source line of the use, the symbol demangled and the layer that defines it.
#   check_layer_symbols_test.sh SOURCE_DIR CXX CASE
set -uo pipefail
src=$1 cxx=$2 case=$3
check=$src/cmake/check_layers.sh

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2
cat >DEVELOPING.md <<'TABLE'
## Layout and layers

| layer | folder | library | what it holds | internal headers |
|---|---|---|---|---|
| 1 | `base/` | `uisvr_base` | the lowest | |
| 2 | `middle/` | `uisvr_middle` | the middle | |
| 3 | `top/` | `uisvr_top` | the highest | |

## Next
TABLE
echo 'set(UISVR_LAYERS base middle top)' >CMakeLists.txt
mkdir -p base middle top
for d in base middle top; do echo "add_library(uisvr_$d STATIC)" >"$d/CMakeLists.txt"; done

# The sources of each layer, two files in the middle one (a use of a symbol
# of its own library across files).
cat >base/base.cpp <<'SRC'
int base_value(int v) { return v + 1; }
int base_needs_elsewhere();  // defined by no layer
int base_use() { return base_needs_elsewhere(); }
SRC
cat >middle/middle.cpp <<'SRC'
#include <cstdio>
int base_value(int v);
int middle_other(const char *s);
int middle_value(int v) {
  puts("middle");
  return base_value(v) + middle_other("x");
}
SRC
cat >middle/other.cpp <<'SRC'
int middle_other(const char *s) { return s[0]; }
SRC
cat >top/top.cpp <<'SRC'
namespace top {
struct screen {};
int draw(screen *s, int v) { return s != nullptr ? v : 0; }
}  // namespace top
int middle_value(int v);
int top_value() { return middle_value(2); }
SRC

# CASE: what is added to middle/middle.cpp (nothing for "allowed"), whether
# it is compiled with debug information, and what the check must say.
debug=-g
case $case in
  allowed) add= ;;
  above) add=$'namespace top { struct screen; int draw(screen *, int); }\nint middle_draw() {\n  return top::draw(nullptr, 3);\n}'
         want='uisvr_middle uses top::draw(top::screen*, int), defined by layer 3 (top/), above its own layer 2 (middle/)' ;;
  nodebug) add=$'int top_value();\nint middle_top() { return top_value(); }'
           debug= want='uisvr_middle uses top_value(), defined by layer 3 (top/), above its own layer 2 (middle/)' ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac
[ -n "$add" ] && printf '%s\n' "$add" >>middle/middle.cpp
for d in base middle top; do
  mkdir -p "build/$d"
  for f in "$d"/*.cpp; do
    "$cxx" $debug -c "$tmp/$f" -o "build/$f.o" || { echo "cannot compile $f"; exit 2; }
  done
  ar rc "build/$d/libuisvr_$d.a" "build/$d"/*.o || exit 2
done

out=$(bash "$check" "$tmp" "$tmp/build")
rc=$?
if [ "$case" = allowed ]; then
  [ $rc -eq 0 ] && { echo "$out"; exit 0; }
  echo "the check gave $rc, not 0, on uses that are allowed:"; echo "$out"; exit 1
fi
if [ $rc -ne 1 ]; then
  echo "the check gave $rc, not 1, for $case:"; echo "$out"; exit 1
fi
# With debug information the use's line (the call, the last line added but
# one); without, the library and its member.
if [ -n "$debug" ]; then
  where="middle/middle.cpp:$(($(wc -l <middle/middle.cpp) - 1)): "
else
  where="build/middle/libuisvr_middle.a(middle.cpp.o): "
fi
if ! grep -qxF "$where$want" <<<"$out"; then
  echo "the check did not say \"$where$want\":"; echo "$out"; exit 1
fi
echo "named: $where$want"
