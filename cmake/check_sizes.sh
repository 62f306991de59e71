#!/bin/bash
# The size check: no source file over 500 lines and no function over 80,
# so that each file does one thing and each function reads at a glance.
#
#   bash cmake/check_sizes.sh [TREE]    (default: the tree this script is in)
#
# Looks at every *.cpp and *.h under TREE, tracked or not, outside build*/,
# node_modules/ and .git/. Prints one line per excess, "FILE:LINE: ...", the
# line being a function's first, and exits 1 when there is any.
#
# A function is counted from the line that opens its body to the line of its
# closing brace. Found are the functions at namespace level (test macros such
# as TEST_P included) and those defined in class bodies; lambdas and blocks
# count with the function they are in. The scan knows comments, string and
# character literals and preprocessor lines, enough for this tree's
# clang-format layout.
set -euo pipefail

tree=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
tree=${tree%/}
max_file_lines=500
max_function_lines=80

# Generated data, written by a program rather than by hand: not counted.
generated=(
  display/fonts_data.cpp  # the glyph bitmaps, from display/fonts/generate.sh
  board/key_names.cpp     # the input-event key names, from board/key_names.sh
)

is_generated() {
  local g
  for g in "${generated[@]}"; do
    [[ $1 == "$g" ]] && return 0
  done
  return 1
}

files=()
while IFS= read -r -d '' f; do
  rel=${f#"$tree"/}
  is_generated "$rel" || files+=("$rel")
done < <(find "$tree" \( -type d \( -name 'build*' -o -name node_modules -o -name .git \) -prune \) \
           -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [[ ${#files[@]} -eq 0 ]]; then
  echo "check_sizes: no source files under $tree" >&2
  exit 1
fi

cd "$tree"
awk -v quote="'" -v max_file="$max_file_lines" -v max_fn="$max_function_lines" '
function report(line, text) {
  printf "%s:%d: %s\n", FILENAME, line, text
  bad++
}

# What a brace opens, judged by the statement text before it: "func" (a
# function body, only at namespace or class level), "class", "ns" or "other".
function kind_of(text, scope,   t, i, c, depth, before) {
  if (scope != "ns" && scope != "class") return "other"
  t = text
  sub(/^[ \t]+/, "", t)
  sub(/[ \t]+$/, "", t)
  if (t ~ /^(namespace|extern)([ \t]|$)/ || t == "") return t == "" ? "other" : "ns"
  while (t ~ /^template[ \t]*</) {  # drop template <...> heads
    depth = 0
    for (i = 1; i <= length(t); i++) {
      c = substr(t, i, 1)
      if (c == "<") depth++
      else if (c == ">" && --depth == 0) break
    }
    t = substr(t, i + 1)
    sub(/^[ \t]+/, "", t)
  }
  if (t ~ /^(struct|class|union)([ \t{]|$)/) return "class"
  if (t ~ /^enum([ \t]|$)/) return "other"
  if (index(t, "(") == 0) return "other"
  before = substr(t, 1, index(t, "(") - 1)
  gsub(/operator[^ \t(]*/, "operator", before)
  if (before ~ /=/) return "other"
  depth = 0
  for (i = 1; i <= length(t); i++) {
    c = substr(t, i, 1)
    if (c == "(") depth++
    else if (c == ")") depth--
  }
  return depth == 0 ? "func" : "other"
}

function check_length(file, lines) {
  if (file != "" && lines > max_file) {
    printf "%s:1: %d lines (limit %d)\n", file, lines, max_file
    bad++
  }
}

FNR == 1 {
  check_length(prev_file, prev_lines)
  prev_file = FILENAME
  sp = 0; scope[0] = "ns"; stmt = ""; stmt_line = 0
  in_block_comment = 0; in_macro = 0
}
{
  prev_lines = FNR
  line = $0
  if (in_macro) {  # a continued preprocessor line
    in_macro = line ~ /\\$/
    next
  }
  if (!in_block_comment && line ~ /^[ \t]*#/) {
    in_macro = line ~ /\\$/
    next
  }
  n = length(line)
  for (i = 1; i <= n; i++) {
    c = substr(line, i, 1)
    if (in_block_comment) {
      if (c == "*" && substr(line, i + 1, 1) == "/") { in_block_comment = 0; i++ }
      continue
    }
    if (c == "/" && substr(line, i + 1, 1) == "/") break
    if (c == "/" && substr(line, i + 1, 1) == "*") { in_block_comment = 1; i++; continue }
    if (c == "\"" || (c == quote && substr(line, i - 1, 1) !~ /[0-9A-Fa-f]/)) {
      # a string or character literal: skipped, escapes included
      for (i++; i <= n; i++) {
        d = substr(line, i, 1)
        if (d == "\\") { i++; continue }
        if (d == c) break
      }
      stmt = stmt " "
      continue
    }
    if (c == "{") {
      k = kind_of(stmt, scope[sp])
      sp++
      scope[sp] = k
      if (k == "func") {
        open_line[sp] = FNR
        first_line[sp] = stmt_line
        head = stmt
        gsub(/[ \t]+/, " ", head)
        sub(/^ /, "", head)
        sub(/ $/, "", head)
        if (length(head) > 120) head = substr(head, 1, 117) "..."
        name[sp] = head
      }
      stmt = ""; stmt_line = 0
      continue
    }
    if (c == "}") {
      if (sp > 0) {
        if (scope[sp] == "func" && FNR - open_line[sp] + 1 > max_fn)
          report(first_line[sp], sprintf("function %s is %d lines (limit %d)", name[sp],
                                         FNR - open_line[sp] + 1, max_fn))
        sp--
      }
      stmt = ""; stmt_line = 0
      continue
    }
    if (c == ";") { stmt = ""; stmt_line = 0; continue }
    if (stmt_line == 0 && c !~ /[ \t]/) stmt_line = FNR
    stmt = stmt c
  }
  stmt = stmt " "
}
END {
  check_length(prev_file, prev_lines)
  if (bad > 0) {
    printf "check_sizes: %d file(s) or function(s) too long\n", bad > "/dev/stderr"
    exit 1
  }
}
' "${files[@]}"
