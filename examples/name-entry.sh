#!/usr/bin/env bash
# A name typed on the keypad by multi-tap, as a script drives it: a headless
# simulator, ONE uictl session (an input prompt, the alphabet method, then
# the wait for the 'I' packet) and the keys pressed meanwhile through the
# simulator's automation interface (docs/automation.md). Prints the packet:
#   I Jo
# Usage: examples/name-entry.sh [BUILD_DIR]     (default: build)
set -euo pipefail
build=${1:-build}
out=$(mktemp)

# On the manual clock no multi-tap timeout fires between two taps. The start
# lines give UISVR_ROOT (which uictl reads) and UISVR_SIM_URL.
coproc SIM { exec "$build/sim/uisvr-sim" --headless --manual-clock --port 0 --quiet; }
sim=$SIM_PID
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -f "$out"' EXIT
while read -r -u "${SIM[0]}" line && [[ $line != *'the server is running'* ]]; do
  if [[ $line == export\ * ]]; then eval "$line"; fi
done
[[ -n ${UISVR_SIM_URL:-} ]] || { echo "name-entry: the simulator did not start" >&2; exit 1; }
post() { curl -fsS -X POST "$UISVR_SIM_URL/$1"; }
frames=$(curl -fsS -o /dev/null -D - "$UISVR_SIM_URL/panel.raw" | tr -d '\r' | sed -n 's/^X-Frame-Count: //Ip')

# One session, one connection: the prompt stays its screen while it waits.
"$build/client/uictl" wallpaper -- input 'disp\n<MYour name:\n<i1\n' -- method alphabet \
  -- events --until I --timeout 10000 >"$out" &
session=$!
curl -fsS -o /dev/null "$UISVR_SIM_URL/frame/next?after=$frames&timeout=10000"  # the prompt is up

post 'key/tap?key=5&count=5'   # 5 j k l J
post 'key/tap?key=6&count=4'   # 6 m n o; a new key commits the J
post 'key/tap?key=ok'          # confirm: the typed text goes as 'I'
wait $session
grep '^I ' "$out"
