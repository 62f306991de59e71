#!/usr/bin/env bash
# Records a session of the demo in the simulator: the menu, a name typed by
# multi-tap, the volume box, the panel dimmed and off, a factory reset and
# the reboot after it, and the demo connecting again.
# Usage: tests/replay/demo_session.sh BUILD_DIR SOURCE_DIR OUT_FILE
set -euo pipefail
build=$1 src=$2 out=$3
golden=$src/examples/golden
rm -f "$out"
command -v curl >/dev/null || { echo "demo_session: no curl" >&2; exit 77; }

coproc SIM { exec "$build/sim/uisvr-sim" --headless --manual-clock --port 0 --quiet \
  --record "$out" --demo "$build/examples/uisvr-demo" 2>&1; }
sim=$SIM_PID
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true' EXIT
while read -r -u "${SIM[0]}" line && [[ $line != *'the server is running'* ]]; do
  if [[ $line == export\ * ]]; then eval "$line"; fi
done
[[ -n ${UISVR_SIM_URL:-} ]] || { echo "demo_session: the simulator did not start" >&2; exit 1; }
# The simulator's output from here on is not read: it goes to a pipe no one
# empties, so it is sent where it cannot block.
exec {sim_out}<&"${SIM[0]}"
cat <&"$sim_out" >/dev/null &

post() { curl -fsS -o /dev/null -X POST "$UISVR_SIM_URL/$1"; }
tap() { post "key/tap?key=$1${2:+&count=$2}"; }
# Waits (at most `timeout` ms) until the panel shows the golden picture.
shows() {
  curl -fsS -o /dev/null -X POST -H 'Content-Type: image/png' --data-binary "@$golden/$1.png" \
    "$UISVR_SIM_URL/frame/wait?timeout=${2:-10000}"
}
# `key` until the panel shows the golden picture: a key that comes before
# the demo is ready for it (not connected yet, its last screen not drawn
# yet) does nothing to it (and is recorded all the same).
until_shows() {
  local i
  for i in $(seq 20); do
    tap "$1"
    if shows "$2" 3000 2>/dev/null; then return 0; fi
  done
  echo "demo_session: no $2" >&2
  return 1
}
frame_count() { curl -fsS -o /dev/null -D - "$UISVR_SIM_URL/panel.raw" | tr -d '\r' | sed -n 's/^X-Frame-Count: //Ip'; }
# A key, then the demo's frame for it: when that came already, the wait
# ends at its bound.
redrawn() {
  tap "$1"
  curl -fsS -o /dev/null "$UISVR_SIM_URL/frame/next?after=$(frame_count)&timeout=2000" 2>/dev/null || true
}
# Waits (at most 10 s) until the state the page shows holds `text`.
state_has() {
  local i
  for i in $(seq 200); do
    [[ $(curl -fsS "$UISVR_SIM_URL/state") == *"$1"* ]] && return 0
    sleep 0.05
  done
  echo "demo_session: the state never had $1" >&2
  return 1
}

until_shows ok main_menu
tap right && shows main_menu_name
tap ok && shows name_prompt
tap 5 5 && tap 6 4                # J, then o: a new key commits the J
redrawn ok                        # 'I' "Jo": the demo says hello
until_shows ok main_menu_name     # any key closes the message
redrawn right && redrawn right    # PIN, Volume
tap ok && state_has '"volumeBox":3'  # the volume box
tap right && state_has '"volumeBox":4'
tap right && state_has '"volumeBox":5'
tap softright && state_has '"volumeBox":null'  # the box closes; the main menu
redrawn softright                 # the idle screen
post 'clock/advance?ms=30000'   # dim
post 'clock/advance?ms=30000'   # off
tap clear                       # a key lights it again
post 'key/hold?key=reset&ms=12000'  # the factory reset; "start reboot"
# The simulator restarts the server; the demo connects again.
for i in $(seq 200); do
  state=$(curl -fsS "$UISVR_SIM_URL/state")
  [[ $state == *'"boots":2'* && $state == *'"server":"running"'* ]] && break
  sleep 0.05
done
[[ $state == *'"boots":2'* ]] || { echo "demo_session: no reboot: $state" >&2; exit 1; }
curl -fsS -o /dev/null "$UISVR_SIM_URL/frame/next?after=$(frame_count)&timeout=10000" 2>/dev/null || true
tap softright
post record/stop
kill $sim && wait $sim || true
trap - EXIT
[[ -s $out ]] || { echo "demo_session: no recording at $out" >&2; exit 1; }
echo "demo_session: recorded $(stat -c %s "$out") bytes into $out"
