#!/usr/bin/env bash
# The size check on the tree, and on a small tree beside it that holds one
# file and two functions too long, each just past its limit, among things
# the check must pass over: functions at the limit, braces in literals and
# comments, a lambda in a call, generated data and a build folder.
#   check_sizes_test.sh SOURCE_DIR CASE
set -uo pipefail
src=$1 case=$2
check=$src/cmake/check_sizes.sh

case $case in
  tree) exec bash "$check" "$src" ;;
  catches) ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/store" "$tmp/display" "$tmp/build-x" "$tmp/tests"
cp "$src/store/md5.cpp" "$tmp/store/"  # a file of the tree, within both limits

# A function of N lines, from its opening line to its closing brace; the
# signature spans two lines.
function_of() {  # NAME N INDENT
  printf '%sint %s(int a,\n%s       int b) {\n' "$3" "$1" "$3"
  for ((i = 0; i < $2 - 3; i++)); do printf '%s  a += b;  // }\n' "$3"; done
  printf '%s  return a;\n%s}\n' "$3" "$3"
}
lines_of() {  # N: a file of N lines
  for ((i = 0; i < $1; i++)); do echo "// line $i"; done
}

{
  echo '#include <cstdio>'
  echo 'namespace {'
  function_of at_limit 80 ''
  echo 'const char *braces = "}{\"}";'
  echo "const char brace = '{';"
  echo '/* }'
  echo '} */'
  echo 'int call(int (*f)(int)) { return f(1); }'
  echo 'int use = call([](int v) {'
  for ((i = 0; i < 90; i++)); do echo '  v++;'; done
  echo '  return v;'
  echo '});'
  echo '}  // namespace'
  function_of too_long 81 ''
} >"$tmp/store/functions.cpp"
{
  echo 'struct Fixture {'
  function_of member_at_limit 80 '  '
  function_of member_too_long 81 '  '
  echo '};'
} >"$tmp/tests/fixture.h"
lines_of 500 >"$tmp/store/at_limit.h"
lines_of 501 >"$tmp/store/long.cpp"
lines_of 900 >"$tmp/display/fonts_data.cpp"  # generated data
lines_of 900 >"$tmp/build-x/generated.cpp"   # a build folder

want="store/functions.cpp:183: function int too_long(int a, int b) is 81 lines (limit 80)
store/long.cpp:1: 501 lines (limit 500)
tests/fixture.h:83: function int member_too_long(int a, int b) is 81 lines (limit 80)"
out=$(bash "$check" "$tmp" 2>/dev/null)
rc=$?
if [ $rc -ne 1 ] || [ "$out" != "$want" ]; then
  echo "the check gave $rc, not 1, or other lines than those expected:"
  diff <(echo "$want") <(echo "$out")
  exit 1
fi
echo "named:"; echo "$out"
