#!/usr/bin/env bash
# The reading script of docs/recording.md, taken from the document, reads a
# recording: one line per input, as many as uisvr-replay --list has steps.
# Usage: recording_script_test.sh DOC REPLAY_BINARY RECORDING
set -euo pipefail
doc=$1 replay=$2 file=$3
command -v python3 >/dev/null || { echo "no python3" >&2; exit 77; }
script=$(mktemp)
trap 'rm -f "$script"' EXIT
awk '/^```python/ { on = 1; next } /^```/ { on = 0 } on' "$doc" >"$script"
[[ -s $script ]] || { echo "no script in $doc" >&2; exit 1; }
lines=$(python3 "$script" "$file")
inputs=$(grep -cE '^ *-?[0-9]+ ms  ' <<<"$lines")
steps=$("$replay" "$file" --list | grep -c '^step ')
files=$(grep -c '^file ' <<<"$lines")
echo "script: $inputs inputs, $files files; uisvr-replay --list: $steps steps"
[[ $inputs -eq $steps && $files -eq 10 && $steps -gt 0 ]]
