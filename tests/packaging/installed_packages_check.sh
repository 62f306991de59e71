#!/bin/sh
# The host's packages on a fresh machine, as a user takes them (run as root
# by ./run test-fresh in a fresh root that has only this tree's sources):
#
#   installed_packages_check.sh DIR
#
# apt installs the .deb files of DIR (uisvr-tools, libuisvr-client-dev)
# with what they depend on, and the compilers an application needs; then
# uisvr-sim --headless and uictl from /usr/bin show a screen, `man uictl`
# shows its page, and examples/ and template/ build against /usr with
# pkg-config and CMake and pass their tests (app_check.sh). A line per
# step; exit 0 passed, 1 failed.

set -eu
DIR=$1
HERE=$(cd "$(dirname "$0")" && pwd)
TMP=$(mktemp -d)
SIM=
cleanup() {
  [ -z "$SIM" ] || { kill "$SIM" 2>/dev/null; wait "$SIM" 2>/dev/null || true; }
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() {
  echo "packages: FAIL: $*" >&2
  exit 1
}

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
# ./FILE: apt takes the packages from the files, the rest from the archive.
apt-get install -y -qq --no-install-recommends "$DIR"/uisvr-tools_*.deb "$DIR"/libuisvr-client-dev_*.deb \
  g++ make cmake ninja-build pkg-config man-db curl >"$TMP/apt.log" 2>&1 ||
  fail "apt install: $(tail -20 "$TMP/apt.log")"
echo "packages: apt installed $(cd "$DIR" && ls uisvr-tools_*.deb libuisvr-client-dev_*.deb | tr '\n' ' ')"
for p in /usr/bin/uisvr-sim /usr/bin/uictl /usr/bin/uisvr-picture /usr/bin/uisvr-devroot /usr/sbin/uisvr; do
  [ -x "$p" ] || fail "no $p"
done

# The simulator from /usr/bin, headless: its server (/usr/sbin/uisvr) takes
# a screen from /usr/bin/uictl, and the panel shows it.
/usr/bin/uisvr-sim --headless --port 0 >"$TMP/sim.log" 2>&1 &
SIM=$!
i=0
until grep -q 'the server is running' "$TMP/sim.log"; do
  i=$((i + 1))
  [ $i -lt 600 ] && kill -0 "$SIM" 2>/dev/null || fail "uisvr-sim --headless: $(cat "$TMP/sim.log")"
  sleep 0.05
done
eval "$(grep '^export ' "$TMP/sim.log")"
frames=$(curl -fsS "$UISVR_SIM_URL/state" | sed -n 's/.*"frames": *\([0-9]*\).*/\1/p')
/usr/bin/uictl text 'disp\n<MInstalled\n' -- hold </dev/null >"$TMP/uictl.log" 2>&1 &
UICTL=$!
curl -fsS -o "$TMP/panel.png" "$UISVR_SIM_URL/frame/next?after=$frames&timeout=5000" ||
  fail "no frame after uictl's screen: $(cat "$TMP/uictl.log")"
kill "$UICTL" 2>/dev/null
wait "$UICTL" 2>/dev/null || true
[ "$(head -c 4 "$TMP/panel.png" | od -An -c | tr -d ' ')" = '211PNG' ] || fail "the panel is not a PNG"
echo "packages: /usr/bin/uisvr-sim --headless ran /usr/sbin/uisvr; /usr/bin/uictl showed a screen"
kill "$SIM"
wait "$SIM" 2>/dev/null || true
SIM=

man -P cat uictl 2>"$TMP/man.err" | grep -q 'uictl' || fail "man uictl: $(cat "$TMP/man.err")"
man -P cat 8 uisvr 2>/dev/null | grep -q 'UISVR_ROOT' || fail "man 8 uisvr does not show the page"
echo "packages: man uictl and man 8 uisvr show their pages"

sh "$HERE/app_check.sh" /usr "$TMP/apps"
