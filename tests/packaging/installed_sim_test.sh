#!/bin/sh
# The simulator installed as the packages lay it out (PREFIX/bin/uisvr-sim,
# PREFIX/sbin/uisvr, PREFIX/share/uisvr/icon) starts the server and shows
# the pictures beside it, not those of the build it came from. The server
# there is a stand-in that notes its start and runs the build's server; the
# installed wallpaper is another picture than the build's.
#
# The environment names SIM_BIN and UISVR_BIN. Exit 0 passed, 1 failed.

set -u
TMP=$(mktemp -d)
SIM_PID=
cleanup() {
  [ -z "$SIM_PID" ] || { kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; }
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$TMP/sim.log" >&2 2>/dev/null
  exit 1
}

P=$TMP/prefix
mkdir -p "$P/bin" "$P/sbin" "$P/share/uisvr/icon"
cp "$SIM_BIN" "$P/bin/uisvr-sim"
printf '#!/bin/sh\necho "$PWD" >%s/started\nexec %s "$@"\n' "$TMP" "$UISVR_BIN" >"$P/sbin/uisvr"
chmod +x "$P/sbin/uisvr"
src=$(dirname "$0")/../../assets
cp "$src"/*.bmp "$P/share/uisvr/icon/"
cp "$src/call.bmp" "$P/share/uisvr/icon/wallpaper.bmp"

"$P/bin/uisvr-sim" --headless --port 0 >"$TMP/sim.log" 2>&1 &
SIM_PID=$!
i=0
until [ -f "$TMP/started" ]; do
  i=$((i + 1))
  [ $i -lt 400 ] || fail "the installed layout's server was not started"
  kill -0 "$SIM_PID" 2>/dev/null || fail "uisvr-sim ended"
  sleep 0.05
done
root=$(sed -n 's/^export UISVR_ROOT=//p' "$TMP/sim.log" | tr -d "'\"")
[ -n "$root" ] || fail "no UISVR_ROOT printed"
cmp -s "$root/usr/etc/icon/wallpaper.bmp" "$src/call.bmp" ||
  fail "the device root's wallpaper is not the installed one"
