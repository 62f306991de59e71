#!/usr/bin/env bash
# The layer check on the tree (with the libraries of BUILD_DIR), and on
# copies of it with one wrong include or link each: it must pass on the tree
# and name each fault with its file and line.
#   check_layers_test.sh SOURCE_DIR BUILD_DIR CASE
set -uo pipefail
src=$1 build=$2 case=$3
check=$src/cmake/check_layers.sh

if [ "$case" = tree ]; then
  exec bash "$check" "$src" "$build"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$src/DEVELOPING.md" "$src/CMakeLists.txt" "$tmp/"
for d in $(sed -n 's/^set(UISVR_LAYERS \(.*\))$/\1/p' "$src/CMakeLists.txt"); do cp -r "$src/$d" "$tmp/"; done
mkdir -p "$tmp/sim" "$tmp/client/include/uisvr"
: >"$tmp/client/include/uisvr/uiclient.h"  # a public header, included as <uisvr/...>

# CASE: the file changed, the line added at its end, and the message expected.
case $case in
  above) file=display/window.cpp; add='#include "keypad/keymap.h"'
         want='includes keypad/keymap.h, of layer 9 (keypad/), above its own layer 6 (display/)' ;;
  angle) file=power/bl.cpp; add='#include <commands/command.h>'
         want='includes <commands/command.h>, of layer 10 (commands/), above its own layer 7 (power/)' ;;
  relative) file=store/registry.cpp; add='#include "../display/window.h"'
            want='includes ../display/window.h (display/window.h), of layer 6 (display/), above its own layer 2 (store/)' ;;
  dotted) file=reset/reset.cpp; add='#include "./../platform/vdev_wire.h"'
          want='includes ./../platform/vdev_wire.h (platform/vdev_wire.h), internal to platform/' ;;
  public) file=display/bmp.cpp; add='#include <uisvr/uiclient.h>'
          want='includes <uisvr/uiclient.h> (client/include/uisvr/uiclient.h): client/ is not a layer of the server' ;;
  internal) file=keypad/keymap.cpp; add='#include "runtime/clock.h"'
            want='includes runtime/clock.h, internal to runtime/' ;;
  outside) file=core/uiconn.cpp; add='#include "sim/device_root.h"'
           want='includes sim/device_root.h: sim/ is not a layer of the server' ;;
  link) file=power/CMakeLists.txt; add='target_link_libraries(uisvr_power PUBLIC uisvr_keypad)'
        want='uisvr_power links uisvr_keypad, which is not a layer below 7 (power/)' ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac
printf '%s\n' "$add" >>"$tmp/$file"
line=$(wc -l <"$tmp/$file")
[ "$case" = link ] && where="$file:" || where="$file:$line:"

out=$(bash "$check" "$tmp")
rc=$?
if [ $rc -ne 1 ]; then
  echo "the check gave $rc, not 1, for $case:"; echo "$out"; exit 1
fi
if ! awk -v where="$where" -v want="$want" 'index($0, where) == 1 && index($0, want) { found = 1 } END { exit !found }' <<<"$out"; then
  echo "the check did not name $where with \"$want\":"; echo "$out"; exit 1
fi
echo "named: $(grep -F "$want" <<<"$out")"
