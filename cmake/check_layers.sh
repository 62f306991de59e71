#!/usr/bin/env bash
# check_layers.sh [TREE]: the server's layers as DEVELOPING.md's table has
# them, checked against the tree. Fails, naming file and line, when
#  - a file of a layer includes a header of a layer above its own, or of a
#    project folder that is not a layer (sim/, client/, tests/, ...);
#  - a file includes an internal header of another layer (the table's last
#    column names them);
#  - a layer's library links a library of a layer that is not below it;
#  - the order of CMakeLists.txt's UISVR_LAYERS is not the table's.
set -uo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$tree" || exit 2

# The table: rows "| N | `folder/` | `library` | what it holds | internal headers |".
declare -A rank internal
order=()
while IFS='|' read -r _ n folder lib _ hidden _; do
  n=${n// /}
  folder=$(sed 's/[` /]//g' <<<"$folder")
  [[ $n =~ ^[0-9]+$ ]] && [ -n "$folder" ] || continue
  rank[$folder]=$n
  order+=("$folder")
  for h in $(grep -o '`[^`]*`' <<<"$hidden" | tr -d '`'); do internal[$h]=$folder; done
done < <(awk '/^## Layout and layers/ { on = 1; next } /^## / { on = 0 } on && /^\| *[0-9]+ *\|/' DEVELOPING.md)
[ ${#order[@]} -gt 0 ] || { echo "check_layers: no layer table in $tree/DEVELOPING.md" >&2; exit 2; }

failed=0
fail() { echo "$*"; failed=1; }

# Project folders a layer may not include at all.
others=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'build*' -printf '%f\n' | sort)

for folder in "${order[@]}"; do
  r=${rank[$folder]}
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -f "$file" ] || continue
    while IFS=: read -r line header; do
      target=${header%%/*}
      if [ -n "${rank[$target]:-}" ]; then
        if [ "${rank[$target]}" -gt "$r" ]; then
          fail "$file:$line: includes $header, of layer ${rank[$target]} ($target/), above its own layer $r ($folder/)"
        elif [ "$target" != "$folder" ] && [ -n "${internal[$header]:-}" ]; then
          fail "$file:$line: includes $header, internal to $target/"
        fi
      elif grep -qx "$target" <<<"$others"; then
        fail "$file:$line: includes $header: $target/ is not a layer of the server"
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/[^"]*"' "$file" |
             sed -E 's/^([0-9]+):.*"([^"]*)".*/\1:\2/')
  done
  # The links of the layer's library.
  lib=uisvr_$folder
  for dep in $(awk -v lib="$lib" '
      /target_link_libraries\(/ { buf = ""; on = 1 }
      on { buf = buf " " $0 }
      on && /\)/ { on = 0; if (index(buf, "(" lib " ") || index(buf, "(" lib ")")) print buf }' \
      "$folder/CMakeLists.txt" | grep -o 'uisvr_[a-z_]*' | grep -vx "$lib"); do
    d=${dep#uisvr_}
    if [ -z "${rank[$d]:-}" ] || [ "${rank[$d]}" -ge "$r" ]; then
      fail "$folder/CMakeLists.txt: $lib links $dep, which is not a layer below $r ($folder/)"
    fi
  done
done

cmake_order=$(sed -n 's/^set(UISVR_LAYERS \(.*\))$/\1/p' CMakeLists.txt)
[ "$cmake_order" = "${order[*]}" ] ||
  fail "CMakeLists.txt: UISVR_LAYERS is \"$cmake_order\", the table's order is \"${order[*]}\""

[ $failed -eq 0 ] && echo "layers: ${#order[@]} layers, every include and link runs downwards (${order[*]})"
exit $failed
