#!/usr/bin/env bash
# examples/name-entry.sh against the real simulator and server: the one
# uictl session gets the multi-tap name as its 'I' packet. Skipped (77)
# without curl, which the example drives the simulator with.
set -uo pipefail
source_dir=$1 build_dir=$2
command -v curl >/dev/null || { echo "curl is not installed: skipped"; exit 77; }
got=$(timeout 60 bash "$source_dir/examples/name-entry.sh" "$build_dir")
status=$?
if [[ $status -ne 0 || $got != 'I Jo' ]]; then
  printf 'name-entry.sh: status %d, printed:\n%s\n(expected: I Jo)\n' "$status" "$got" >&2
  exit 1
fi
echo "$got"
