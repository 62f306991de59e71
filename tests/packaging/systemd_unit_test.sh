#!/bin/sh
# The systemd unit (packaging/uisvr.service.in), made as the install makes
# it for the build's server:
#
#   systemd_unit_test.sh verify|start
#
# verify: systemd-analyze verify takes it without a word (an unknown key or
# value is only a warning to systemd, so any output fails), its
# Documentation= page among them; skipped (77) where systemd-analyze is not
# installed. start: the unit's ExecStart, run with the unit's environment
# file, is a server that accepts a connection on a device root.
#
# The environment names UNIT_IN, UISVR_BIN, UICTL_BIN, DEVROOT_BIN and
# MAN_PAGE. Exit 0 passed, 1 failed, 77 skipped.

set -u
TMP=$(mktemp -d)
PIDS=
cleanup() {
  for p in $PIDS; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

UNIT=$TMP/uisvr.service
sed "s|@UISVR_DAEMON@|$UISVR_BIN|g" "$UNIT_IN" >"$UNIT"
grep -q @ "$UNIT" && fail "a setting was left unmade: $(grep @ "$UNIT")"

# wait_for N COMMAND...: COMMAND succeeds within N tenths of a second.
wait_for() {
  n=$1
  shift
  until "$@" >/dev/null 2>&1; do
    n=$((n - 1))
    [ $n -gt 0 ] || return 1
    sleep 0.1
  done
}

case_verify() {
  command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: skipped"; exit 77; }
  mkdir -p "$TMP/man/man8"
  cp "$MAN_PAGE" "$TMP/man/man8/"
  out=$(MANPATH=$TMP/man systemd-analyze verify "$UNIT" 2>&1)
  rc=$?
  [ $rc -eq 0 ] && [ -z "$out" ] || fail "systemd-analyze verify (status $rc): $out"
  # The check itself: a misspelt value is caught.
  sed 's/^Restart=always$/Restart=allways/' "$UNIT" >"$TMP/bad.service"
  out=$(MANPATH=$TMP/man systemd-analyze verify "$TMP/bad.service" 2>&1)
  [ -n "$out" ] || fail "systemd-analyze verify took Restart=allways without a word"
}

case_start() {
  exec_start=$(sed -n 's/^ExecStart=//p' "$UNIT")
  [ "$exec_start" = "$UISVR_BIN" ] || fail "ExecStart is \"$exec_start\", not the server"
  grep -qx 'EnvironmentFile=-/etc/default/uisvr' "$UNIT" || fail "the unit does not read /etc/default/uisvr"
  grep -qx 'Restart=always' "$UNIT" || fail "the unit does not start the server again"
  root=$TMP/root
  "$DEVROOT_BIN" --dir "$root" >"$TMP/devroot.log" 2>&1 &
  PIDS="$!"
  wait_for 200 grep -q '^device root:' "$TMP/devroot.log" || fail "no device root: $(cat "$TMP/devroot.log")"
  # Started as systemd starts it: the command line alone, no shell.
  UISVR_ROOT=$root $exec_start >"$TMP/server.log" 2>&1 &
  PIDS="$! $PIDS"
  wait_for 200 "$UICTL_BIN" --socket "$root/tmp/uisvr.0" text 'disp\n<MStarted\n' ||
    fail "the unit's server does not accept connections: $(tail -5 "$TMP/server.log")"
}

"case_$1"
