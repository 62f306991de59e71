#!/usr/bin/env bash
# check_layers.sh [TREE [BUILD]]: the server's layers as DEVELOPING.md's
# table has them, checked against the tree. Fails, naming file and line, when
#  - a file of a layer includes a header of a layer above its own, or of a
#    project folder that is not a layer (sim/, client/, tests/, ...), in any
#    form: "dir/file.h", <dir/file.h> (also <uisvr/...>, a folder's public
#    include/) or a path relative to the including file ("../dir/file.h");
#  - a file includes an internal header of another layer (the table's last
#    column names them);
#  - a layer's library links a library of a layer that is not below it;
#  - a layer's built library (BUILD/FOLDER/libuisvr_FOLDER.a) leaves a
#    symbol undefined that only libraries of layers above it define: the
#    symbol, demangled, and where it is used (the source line when the
#    library has debug information);
#  - the order of CMakeLists.txt's UISVR_LAYERS is not the table's.
# BUILD defaults to TREE/build; without one, the symbols are not checked.
# NM names the nm to use (a cross build's), nm by default.
set -uo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
build=${2:-}
cd "$tree" || exit 2
tree=$(pwd -P)
if [ -z "$build" ] && [ -d build ]; then build=$tree/build; fi
nm=${NM:-nm}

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
# The public include folders (FOLDER/include), whose headers are included
# as <uisvr/...>.
public=$(find . -mindepth 2 -maxdepth 2 -type d -name include ! -path './build*' -printf '%h\n' | sed 's|^\./||' | sort)

# normalize PATH: PATH with its "." and ".." steps taken, in REPLY; false
# when it climbs out of the tree.
normalize() {
  local IFS=/ part
  local -a out=()
  set -f
  for part in $1; do
    case $part in
      '' | .) ;;
      ..) [ ${#out[@]} -gt 0 ] || { set +f; return 1; }; unset 'out[-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  set +f
  REPLY="${out[*]}"
}

# resolve FILE FORM PATH: the tree path of a header that FILE includes,
# in REPLY. A quoted name is looked for beside FILE first, then from the
# tree's root, as the compiler does; an angle name from the root or a
# public include folder.
resolve() {
  local file=$1 form=$2 path=$3 dir
  if [ "$form" = '"' ] && normalize "$(dirname "$file")/$path" && [ -f "$REPLY" ]; then return 0; fi
  normalize "$path" || return 1
  [ "$form" = '<' ] && [ ! -d "${REPLY%%/*}" ] || return 0
  for dir in $public; do
    [ -f "$dir/include/$REPLY" ] && { REPLY=$dir/include/$REPLY; return 0; }
  done
  return 0
}

# The includes of a file, as lines "LINE FORM PATH" (FORM: " or <).
includes_of() {
  awk 'match($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*[">]/) {
         s = substr($0, RSTART, RLENGTH); sub(/^[^"<]*/, "", s)
         print FNR, substr(s, 1, 1), substr(s, 2, length(s) - 2)
       }' "$1"
}

for folder in "${order[@]}"; do
  r=${rank[$folder]}
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -f "$file" ] || continue
    while read -r line form written; do
      resolve "$file" "$form" "$written" || continue
      header=$REPLY
      [[ $header == */* ]] || continue
      # The header as written, and where it is when that is another path.
      shown=$written
      [ "$form" = '<' ] && shown="<$written>"
      [ "$written" = "$header" ] || shown="$shown ($header)"
      target=${header%%/*}
      if [ -n "${rank[$target]:-}" ]; then
        if [ "${rank[$target]}" -gt "$r" ]; then
          fail "$file:$line: includes $shown, of layer ${rank[$target]} ($target/), above its own layer $r ($folder/)"
        elif [ "$target" != "$folder" ] && [ -n "${internal[$header]:-}" ]; then
          fail "$file:$line: includes $shown, internal to $target/"
        fi
      elif grep -qx "$target" <<<"$others"; then
        fail "$file:$line: includes $shown: $target/ is not a layer of the server"
      fi
    done < <(includes_of "$file")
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

# The symbols of the built libraries: each undefined symbol of a layer's
# library must be defined by that library, by one of a layer below, or by
# none (the C and C++ libraries, the sanitizers).
check_symbols() {
  local folder lib sym where member line r
  local -A lowest  # symbol -> the lowest layer whose library defines it
  for folder in "${order[@]}"; do
    lib=$build/$folder/libuisvr_$folder.a
    if [ ! -f "$lib" ]; then
      fail "$lib: no library of layer ${rank[$folder]} ($folder/): build first"
      continue
    fi
    while read -r sym; do
      [ -n "${lowest[$sym]:-}" ] && [ "${lowest[$sym]}" -le "${rank[$folder]}" ] || lowest[$sym]=${rank[$folder]}
    done < <("$nm" -g --defined-only "$lib" 2>/dev/null | awk 'NF == 3 { print $3 }')
  done
  for folder in "${order[@]}"; do
    lib=$build/$folder/libuisvr_$folder.a
    [ -f "$lib" ] || continue
    r=${rank[$folder]}
    member=
    # Lines "MEMBER:" and "  U SYMBOL[<tab>FILE:LINE]" (-l: the first use).
    while IFS= read -r line; do
      if [[ $line == *: && $line != *' U '* ]]; then member=${line%:}; continue; fi
      [[ $line =~ ^[[:space:]]+U[[:space:]]+([^[:space:]]+)([[:space:]]+(.*))?$ ]] || continue
      sym=${BASH_REMATCH[1]} where=${BASH_REMATCH[3]}
      local at=${lowest[$sym]:-}
      [ -n "$at" ] && [ "$at" -gt "$r" ] || continue
      where=${where#"$tree"/}
      # Without debug information nm gives no line (or "file:0").
      [[ $where =~ :[1-9][0-9]*$ ]] || where="${lib#"$tree"/}($member)"
      local by
      for by in "${order[@]}"; do [ "${rank[$by]}" = "$at" ] && break; done
      fail "$where: uisvr_$folder uses $(c++filt -- "$sym"), defined by layer $at ($by/), above its own layer $r ($folder/)"
    done < <("$nm" -u -l "$lib" 2>/dev/null)
  done
}

symbols="symbols not checked (no build)"
if [ -n "$build" ]; then
  check_symbols
  symbols="every library's symbols come from its own layer or below ($build)"
fi

cmake_order=$(sed -n 's/^set(UISVR_LAYERS \(.*\))$/\1/p' CMakeLists.txt)
[ "$cmake_order" = "${order[*]}" ] ||
  fail "CMakeLists.txt: UISVR_LAYERS is \"$cmake_order\", the table's order is \"${order[*]}\""

[ $failed -eq 0 ] && echo "layers: ${#order[@]} layers, every include and link runs downwards (${order[*]}); $symbols"
exit $failed
