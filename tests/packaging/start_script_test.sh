#!/bin/sh
# The start script S50uisvr, run as the terminal runs it: in BusyBox's sh or
# in dash, with or without start-stop-daemon, on a device root of the
# virtual hardware with the real server (or a stand-in server where a case
# needs one that misbehaves), checked with the real uictl.
#
#   start_script_test.sh CASE SHELL
#
# CASE is a function below; SHELL is busybox, busybox-ssd, dash or dash-ssd
# (-ssd: with a start-stop-daemon on the PATH: BusyBox's or Debian's). In
# BusyBox's sh the PATH holds BusyBox's applets only: no flock, so the script
# locks with a folder; in dash it has the system's flock. The environment
# names the programs: S50UISVR (the configured script), UISVR_BIN, UICTL_BIN,
# DEVROOT_BIN. Exit 0 passed, 1 failed, 77 skipped.
#
# Every wait is on a condition, with a safety timeout; the supervisor's times
# are made short through its environment.

set -u

CASE=$1
VARIANT=$2
TMP=$(mktemp -d)
ROOT=$TMP/root
RUN=$TMP/run
LOG=$TMP/uisvr.log
SOCK=$ROOT/tmp/uisvr.0
DAEMON=$UISVR_BIN
DEVROOT_PID=
OTHER_PID=

# ---------------------------------------------------------------------------
# Helpers

fail() {
  echo "FAIL ($CASE, $VARIANT): $*" >&2
  echo "--- supervisor and server log:" >&2
  tail -30 "$LOG" >&2 2>/dev/null
  exit 1
}

# A process of this test that still runs (a zombie does not).
alive() {
  kill -0 "$1" 2>/dev/null || return 1
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
dead() { ! alive "$1"; }

# wait_for WHAT COMMAND...: until COMMAND succeeds; fails the test after 20 s.
wait_for() {
  what=$1
  shift
  deadline=$(($(date +%s) + 20))
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "timed out waiting until $what"
    sleep 0.02
  done
}

# The pid in a pid file of the run folder, if any.
pid_file() { cat "$RUN/$1" 2>/dev/null; }

# The server's pid file names a live process other than $1.
new_server() {
  p=$(pid_file uisvr.pid) && [ -n "$p" ] && [ "$p" != "${1:-}" ] && alive "$p"
}

# The socket accepts a connection.
reach() { "$UICTL_BIN" --socket "$SOCK" events --timeout 0; }

# init COMMAND: runs the script under test; sets OUT and RC.
init() {
  OUT=$(env PATH="$INIT_PATH" UISVR_SHELL="$SH" UISVR_ROOT="$ROOT" \
    UISVR_DAEMON="$DAEMON" UISVR_UICTL="${PROBE_CLIENT:-$UICTL_BIN}" UISVR_RUN_DIR="$RUN" UISVR_LOG="$LOG" \
    "$SH" "$S50UISVR" "$1" 2>&1)
  RC=$?
}

expect() {  # expect RC TEXT: the last init's status and a piece of its output
  [ "$RC" = "$1" ] && case $OUT in *"$2"*) true ;; *) false ;; esac ||
    fail "expected status $1 and \"$2\", got status $RC: $OUT"
}

# status says running (status 0).
running() { init status; [ "$RC" = 0 ]; }

log_has() { grep -q -- "$1" "$LOG"; }

start_devroot() {
  "$DEVROOT_BIN" --dir "$ROOT" >"$TMP/devroot.log" 2>&1 &
  DEVROOT_PID=$!
  wait_for "the device root is up" grep -q '^device root:' "$TMP/devroot.log"
}

# A stand-in server: a script of the given body.
stand_in() {
  mkdir -p "$TMP/fake"
  DAEMON=$TMP/fake/uisvr
  { echo '#!/bin/sh'; cat; } >"$DAEMON"
  chmod +x "$DAEMON"
}

# The pids of every process the script started for this test: those with
# this test's run folder in their environment (the other shells' runs of the
# same case use the same script at the same time).
started_here() {
  grep -lzxF "UISVR_RUN_DIR=$RUN" /proc/[0-9]*/environ 2>/dev/null |
    sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}

# Sets SUPERVISORS and SERVERS to the pids of this test's supervisors and
# real servers. A supervisor's fork of a moment (before it runs the server
# or a sleep) is no supervisor of its own.
count_ours() {
  SUPERVISORS=0 SERVERS=0
  for p in $(started_here); do
    if [ "/proc/$p/exe" -ef "$UISVR_BIN" ]; then
      SERVERS=$((SERVERS + 1))
    elif is_supervisor "$p"; then
      stat=$(cat "/proc/$p/stat" 2>/dev/null) || continue
      set -- ${stat##*) }
      is_supervisor "$2" || SUPERVISORS=$((SUPERVISORS + 1))
    fi
  done
}

is_supervisor() {
  set -- $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)
  [ "${3:-}" = supervise ] && [ "${2:-}" -ef "$S50UISVR" ]
}

# Ends what this test started: whatever the script left running, the other
# processes, the device root.
cleanup() {
  for _ in 1 2 3; do
    left=$(started_here)
    [ -n "$left" ] || break
    kill -KILL $left 2>/dev/null
  done
  for p in $OTHER_PID $DEVROOT_PID; do
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  rm -rf "$TMP"
}
trap cleanup EXIT

# ---------------------------------------------------------------------------
# The shells

mkdir -p "$TMP/bin"
case $VARIANT in
  busybox*)
    BUSYBOX=$(command -v busybox) || { echo "no busybox: skipped"; exit 77; }
    # BusyBox's sh and the applets the script uses, as on the terminal.
    for applet in sh tr sleep cat mkdir rmdir rm date wc; do ln -s "$BUSYBOX" "$TMP/bin/$applet"; done
    SH=$TMP/bin/sh
    INIT_PATH=$TMP/bin
    [ "$VARIANT" = busybox ] || ln -s "$BUSYBOX" "$TMP/bin/start-stop-daemon"
    ;;
  dash*)
    SH=$(command -v dash) || { echo "no dash: skipped"; exit 77; }
    INIT_PATH=$TMP/bin:/usr/bin:/bin
    if [ "$VARIANT" = dash-ssd ]; then
      ssd=$(PATH=/usr/sbin:/sbin:$PATH command -v start-stop-daemon) ||
        { echo "no start-stop-daemon: skipped"; exit 77; }
      ln -s "$ssd" "$TMP/bin/start-stop-daemon"
    fi
    ;;
  *) fail "unknown shell $VARIANT" ;;
esac

# ---------------------------------------------------------------------------
# The cases

# A server that cannot listen (a regular file where its socket goes) keeps
# running without serving: it is not "running", it is killed after the grace
# period and started again, and serves once the socket can be made.
case_listen_fails() {
  export UISVR_GRACE_MS=1500 UISVR_POLL_MS=20 UISVR_CHECK_MS=200 UISVR_BACKOFF_MS=50 \
    UISVR_BACKOFF_MAX_MS=200
  start_devroot
  : >"$SOCK"
  init start
  expect 0 "uisvr: started"
  wait_for "a server runs" new_server
  first=$(pid_file uisvr.pid)
  init status
  [ "$RC" != 0 ] || fail "status of a server that does not listen: $OUT"
  expect 1 "not accepting connections on $SOCK"
  wait_for "the server that does not listen is ended" log_has "(pid $first) does not accept connections"
  wait_for "it is dead" dead "$first"
  wait_for "another is started" new_server "$first"
  rm -f "$SOCK"
  wait_for "status says running" running
  expect 0 "uisvr: running, server"
  "$UICTL_BIN" --socket "$SOCK" text 'disp
<Mstarted again
' || fail "the server started again does not serve"
  supervisor=$(pid_file uisvr-supervisor.pid)
  server=$(pid_file uisvr.pid)
  init stop
  expect 0 "uisvr: stopped"
  dead "$supervisor" && dead "$server" || fail "still running after stop"
  ! reach || fail "still accepting after stop"
}

# A server that listened and no longer accepts (its socket node removed) is
# found by the periodic check and replaced.
case_stops_listening() {
  export UISVR_GRACE_MS=1500 UISVR_POLL_MS=20 UISVR_CHECK_MS=100 UISVR_BACKOFF_MS=50 \
    UISVR_BACKOFF_MAX_MS=200
  start_devroot
  init start
  expect 0 "uisvr: started"
  wait_for "status says running" running
  first=$(pid_file uisvr.pid)
  alive "$first" || fail "status named no live server"
  rm -f "$SOCK"
  wait_for "the server that stopped accepting is ended" log_has "(pid $first) does not accept connections"
  wait_for "another accepts" running
  case $OUT in *"server $first,"*) fail "status names the old server: $OUT" ;; esac
  dead "$first" || fail "the old server still runs"
  init stop
  expect 0 "uisvr: stopped"
}

# Without the client (a firmware without uictl) the kernel's list of
# listening sockets tells the same.
case_without_client() {
  PROBE_CLIENT=$TMP/no-uictl
  case_stops_listening
}

# Pid files that name a live process of something else: status, start and
# stop take them as stale and leave that process alone; a real supervisor is
# still known for what it is. The other processes, each in both files:
# another program; one whose first argument ends in the server's name; one
# whose first argument is the server's own path; one whose arguments end as
# a supervisor's do (the FIFOs keep cat waiting).
case_stale_pid() {
  export UISVR_GRACE_MS=10000 UISVR_POLL_MS=20 UISVR_CHECK_MS=200
  start_devroot
  mkdir -p "$RUN" "$TMP/other"
  for name in uisvr S50uisvr stdin; do mkfifo "$TMP/other/$name"; done
  for other in 'sleep 600' "cat $TMP/other/uisvr" "cat $DAEMON -" "cat $TMP/other/S50uisvr supervise"; do
    $other <>"$TMP/other/stdin" >/dev/null &
    OTHER_PID=$!
    CASE="stale_pid, a pid file naming $other"
    wait_for "$other runs" eval '[ "$(tr "\0" " " <"/proc/$OTHER_PID/cmdline")" = "$other " ]'
    stale_pid_with "$other"
    kill "$OTHER_PID"
    wait "$OTHER_PID"
  done
  OTHER_PID=
}

stale_pid_with() {
  echo "$OTHER_PID" >"$RUN/uisvr-supervisor.pid"
  echo "$OTHER_PID" >"$RUN/uisvr.pid"
  init status
  expect 3 "uisvr: not running"
  init stop
  expect 0 "uisvr: not running"
  alive "$OTHER_PID" || fail "stop killed the process a stale pid file named: $1"
  [ ! -e "$RUN/uisvr-supervisor.pid" ] && [ ! -e "$RUN/uisvr.pid" ] || fail "stale pid files kept"

  echo "$OTHER_PID" >"$RUN/uisvr-supervisor.pid"
  echo "$OTHER_PID" >"$RUN/uisvr.pid"
  init start
  expect 0 "uisvr: started"
  wait_for "status says running" running
  supervisor=$(pid_file uisvr-supervisor.pid)
  server=$(pid_file uisvr.pid)
  [ "$supervisor" != "$OTHER_PID" ] && [ "$server" != "$OTHER_PID" ] || fail "pid files still name the other process"
  init start
  expect 0 "already running (supervisor $supervisor)"
  init stop
  expect 0 "uisvr: stopped"
  alive "$OTHER_PID" || fail "stop killed the process a stale pid file named: $1"
  dead "$supervisor" && dead "$server" || fail "still running after stop"
}

# A server that ends at once is started again after pauses that double up to
# the cap; a run that stayed up long enough makes the next pause the first.
case_backoff() {
  export UISVR_GRACE_MS=20000 UISVR_POLL_MS=20 UISVR_BACKOFF_MS=50 UISVR_BACKOFF_MAX_MS=400 \
    UISVR_STABLE_MS=1500
  # Each run notes when it started (ms since boot); the fifth stays up for
  # longer than UISVR_STABLE_MS.
  stand_in <<EOF
read -r up _ </proc/uptime
cs=\${up##*.}
echo \$((\${up%.*} * 1000 + \${cs#0} * 10)) >>"$TMP/starts"
[ "\$(wc -l <"$TMP/starts")" -ne 5 ] || sleep 2
exit 3
EOF
  init start
  expect 0 "uisvr: started"
  wait_for "nine restarts" eval '[ "$(grep -c "starting it again in" "$LOG")" -ge 9 ]'
  init stop
  expect 0 "uisvr: stopped"
  log_has "$DAEMON ended (status 3)" || fail "the server's end is not logged with its status"
  pauses=$(sed -n 's/.*starting it again in \([0-9]*\) ms$/\1/p' "$LOG" | head -9 | tr '\n' ' ')
  [ "$pauses" = "50 100 200 400 50 100 200 400 400 " ] || fail "pauses before the restarts: $pauses"
  # Each pause was kept: a run started at least its pause after the one before.
  set -- $pauses
  prev=
  for start in $(head -10 "$TMP/starts"); do
    if [ -n "$prev" ]; then
      [ $((start - prev)) -ge "$1" ] || fail "a restart $((start - prev)) ms after the one before, not $1"
      shift
    fi
    prev=$start
  done
}

# A server that ignores TERM is killed at stop, after UISVR_KILL_MS.
case_stubborn() {
  export UISVR_GRACE_MS=20000 UISVR_POLL_MS=20 UISVR_KILL_MS=300
  stand_in <<'EOF'
trap '' TERM
while :; do sleep 0.05; done
EOF
  init start
  expect 0 "uisvr: started"
  wait_for "the server runs" new_server
  server=$(pid_file uisvr.pid)
  supervisor=$(pid_file uisvr-supervisor.pid)
  init stop
  expect 0 "uisvr: stopped"
  dead "$server" && dead "$supervisor" || fail "still running after stop"
}

# Two starts at the same moment give one supervisor and one server (the
# other start finds it running); two stops at once leave nothing running.
# Three rounds, as a race may go the right way by chance.
case_race() {
  export UISVR_GRACE_MS=10000 UISVR_POLL_MS=20 UISVR_CHECK_MS=200
  start_devroot
  for round in 1 2 3; do
    both start
    case "$OUT_A|$OUT_B" in
      *"uisvr: started"*"already running"* | *"already running"*"uisvr: started"*) ;;
      *) fail "round $round, two starts: $OUT_A | $OUT_B" ;;
    esac
    wait_for "status says running" running
    count_ours
    [ "$SUPERVISORS $SERVERS" = "1 1" ] ||
      fail "round $round: $SUPERVISORS supervisors and $SERVERS servers after two starts"
    both stop
    case "$OUT_A|$OUT_B" in
      *"uisvr: stopped"*"not running"* | *"not running"*"uisvr: stopped"*) ;;
      *) fail "round $round, two stops: $OUT_A | $OUT_B" ;;
    esac
    count_ours
    [ "$SUPERVISORS $SERVERS" = "0 0" ] ||
      fail "round $round: $SUPERVISORS supervisors and $SERVERS servers after two stops"
    ! reach || fail "round $round: still accepting after stop"
  done
  # What the script says on stderr still gets out under the lock.
  DAEMON=$TMP/none
  init start
  expect 1 "uisvr: $TMP/none is missing"
}

# both COMMAND: runs the script twice at once; sets OUT_A and OUT_B to
# each one's status and output.
both() {
  (init "$1"; echo "$RC $OUT" >"$TMP/a") &
  a=$!
  (init "$1"; echo "$RC $OUT" >"$TMP/b") &
  b=$!
  wait "$a" "$b"
  OUT_A=$(cat "$TMP/a") OUT_B=$(cat "$TMP/b")
}

# A start while another start or stop holds the lock waits for it and goes
# on once the holder has ended: the lock file's flock is released; in
# BusyBox's sh (no flock) the lock folder of a holder that was killed is
# taken over.
case_lock_held() {
  export UISVR_GRACE_MS=10000 UISVR_POLL_MS=20 UISVR_CHECK_MS=200
  start_devroot
  mkdir -p "$RUN"
  case $VARIANT in
    busybox*)
      sleep 600 &
      OTHER_PID=$!
      mkdir "$RUN/uisvr.lock.d"
      echo "$OTHER_PID" >"$RUN/uisvr.lock.d/pid"
      ;;
    *)
      sh -c 'exec 9>"$1" && flock 9 && exec sleep 600' sh "$RUN/uisvr.lock" &
      OTHER_PID=$!
      wait_for "the lock is held" eval '! flock -n "$RUN/uisvr.lock" true'
      ;;
  esac
  (init start; echo "$RC $OUT" >"$TMP/a") &
  starter=$!
  wait_for "the start waits for the lock" waits_for_lock
  [ ! -e "$RUN/uisvr-supervisor.pid" ] && [ ! -e "$TMP/a" ] || fail "a start while the lock is held"
  kill "$OTHER_PID"
  wait_for "the start ends" dead "$starter"
  OUT=$(cat "$TMP/a")
  case $OUT in "0 uisvr: started") ;; *) fail "start after the lock's holder ended: $OUT" ;; esac
  wait_for "status says running" running
  init stop
  expect 0 "uisvr: stopped"
}

# The script's start waits in flock, or between looks at the lock folder.
waits_for_lock() {
  for p in $(started_here); do
    case $(cat "/proc/$p/comm" 2>/dev/null) in flock | sleep) ;; *) continue ;; esac
    stat=$(cat "/proc/$p/stat" 2>/dev/null) || continue
    set -- ${stat##*) }
    case $(tr '\0' ' ' <"/proc/$2/cmdline" 2>/dev/null) in *" $S50UISVR start ") return 0 ;; esac
  done
  return 1
}

# A stopped server (SIGSTOP) takes no connection: status does not call it
# running, and the supervisor ends it (at once, not after UISVR_KILL_MS: a
# stopped process gets TERM once it is continued) and starts another.
case_stopped() {
  export UISVR_GRACE_MS=3000 UISVR_POLL_MS=20 UISVR_CHECK_MS=100 UISVR_BACKOFF_MS=50 \
    UISVR_KILL_MS=30000
  start_devroot
  init start
  expect 0 "uisvr: started"
  wait_for "status says running" running
  first=$(pid_file uisvr.pid)
  kill -STOP "$first"
  init status
  expect 1 "not accepting connections on $SOCK (server $first stopped"
  wait_for "the stopped server is ended" log_has "(pid $first) is stopped"
  wait_for "it is dead" dead "$first"
  wait_for "another accepts" running
  case $OUT in *"server $first,"*) fail "status names the stopped server: $OUT" ;; esac
  init stop
  expect 0 "uisvr: stopped"
}

# A server that listens and never accepts (wedged): connections wait in its
# socket's queue. status says it does not accept, and the supervisor, which
# sees its own check's connection still waiting, ends it and starts another.
case_wedged() {
  perl=$(command -v perl) || { echo "no perl: skipped"; exit 77; }
  export UISVR_GRACE_MS=1500 UISVR_POLL_MS=20 UISVR_CHECK_MS=100 UISVR_BACKOFF_MS=50 \
    UISVR_PROBE_MS=300
  mkdir -p "$ROOT/tmp"
  stand_in <<EOF
rm -f "$SOCK"
exec "$perl" -MSocket -e 'socket(S, PF_UNIX, SOCK_STREAM, 0) && bind(S, pack_sockaddr_un("$SOCK")) && listen(S, 8) || die; sleep 600'
EOF
  init start
  expect 0 "uisvr: started"
  wait_for "the stand-in listens" grep -q " 01 .* $SOCK\$" /proc/net/unix
  first=$(pid_file uisvr.pid)
  init status
  expect 1 "not accepting connections on $SOCK (server $first,"
  wait_for "the wedged server is ended" log_has "(pid $first) does not accept connections"
  wait_for "it is dead" dead "$first"
  wait_for "another is started" new_server "$first"
  init stop
  expect 0 "uisvr: stopped"
}

"case_$CASE" || fail "case failed"
echo "ok: $CASE in $VARIANT"
