#!/bin/sh
# A man page renders without a warning, and names every option and command
# its program's --help lists (so that a new option does not go undocumented).
#
#   man_page_test.sh PAGE [PROGRAM]
#
# Exit 0 passed, 1 failed.

set -u
PAGE=$1
PROGRAM=${2:-}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

fail() {
  echo "FAIL ($PAGE): $*" >&2
  exit 1
}

LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$PAGE" 2>"$TMP/warnings" || fail "groff failed"
[ ! -s "$TMP/warnings" ] || fail "groff warns: $(cat "$TMP/warnings")"
LC_ALL=C.UTF-8 man -l "$PAGE" 2>"$TMP/warnings" >/dev/null || fail "man -l failed"
[ ! -s "$TMP/warnings" ] || fail "man -l warns: $(cat "$TMP/warnings")"
for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS'; do
  grep -q "^\.SH \"*$section" "$PAGE" || fail "no section $section"
done

[ -n "$PROGRAM" ] || exit 0
# The page as text, without overstrikes; the options of --help (--word)
# and the commands (a word at the start of an indented line of --help that
# the usage names as a command: "  name ARGS   what it does").
groff -man -Tascii -P-cbu "$PAGE" 2>/dev/null >"$TMP/page"
"$PROGRAM" --help >"$TMP/help" 2>&1 || fail "$PROGRAM --help failed"
words=$(grep -o -- '--[a-z][a-z-]*' "$TMP/help" | sort -u)
words="$words $(sed -n 's/^  \([a-z][a-z0-9-]*\) .*/\1/p' "$TMP/help" | sort -u)"
[ -n "$words" ] || fail "no option found in $PROGRAM --help"
for w in $words; do
  grep -q -- "$w" "$TMP/page" || fail "does not name $w of $PROGRAM --help"
done
