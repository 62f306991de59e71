# The terminal's ARM build (cmake/arm-linux-gnueabi.cmake), its tests under
# qemu-arm, the install of the firmware files, and their footprint.

EXTRA_HELP+="  arm              cross-build the server, uictl and the tests for the
                   terminal (arm-linux-gnueabi): linked against the target's
                   shared libraries into build-arm/, statically into
                   build-arm-static/
  test-arm         both ARM builds' tests under qemu-arm, then a check of the
                   installed tree (host and ARM) and of its start script
  install DESTDIR=DIR [ARCH=arm] [ARM_LINK=static] [PREFIX=/usr]
                   install the firmware files under DIR (PREFIX, default
                   /usr) from build-inst/ (host), or with ARCH=arm from
                   build-arm/ (ARM_LINK=static: build-arm-static/); stripped
  install --system  the same into this machine's PREFIX and /etc (no
                   DESTDIR), after the list of what it writes
  install --list   only that list
  install --runtime DESTDIR=DIR [ARCH=arm]
                   only what an image needs to run: the server, uictl,
                   pictures, start script and systemd unit
  footprint        stripped sizes of the ARM programs, both builds, and the
                   server's private memory with 8 clients connected
"
TEST_EXTRAS+=(cmd_test_arm)
TEST_TITLES[cmd_test_arm]="ARM builds: tests under qemu-arm, install checks"

ARM_PACKAGES=(g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user file googletest busybox)

# Tests of the ARM build that are not run under qemu-arm, as ctest regular
# expressions, each with its reason. (The tests that start uisvr or uictl do
# run: they start them through a script that calls qemu-arm, see
# tests/CMakeLists.txt. The golden-frame and picture tests are not in the ARM
# build at all: they need libpng, which only the host has.)
ARM_TEST_EXCLUDE=(
  # 100 000 frames among 64 clients take minutes under emulation, far past the
  # test's timeout, and its check of resident memory would read the
  # emulator's.
  '^LoadTest\.'
  # A script of a million lines takes uictl minutes under emulation, and the
  # test's check of its peak memory would read the emulator's.
  '^ClientUictlTest\.AScriptOfAMillionLinesRunsInTheMemoryOfALine$'
)

# The ARM build folder of link mode $1: dynamic (the firmware's default) or
# static.
arm_dir() { [ "$1" = static ] && echo build-arm-static || echo build-arm; }

# arm_build dynamic|static: one ARM build.
arm_build() {
  ensure_packages "${ARM_PACKAGES[@]}"
  # gtest's result streaming (never used) refers to getaddrinfo, and the
  # linker notes, for every static test program, that a static getaddrinfo
  # needs the C library's shared parts at run time: that note is dropped.
  configure_build "$(arm_dir "$1")" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/arm-linux-gnueabi.cmake" \
      -DUISVR_ARM_LINK="$1" -DUISVR_BENCH=OFF 2>&1 |
    sed -e '/in function .testing::internal::StreamingListener::SocketWriter::MakeConnection/d' \
        -e "/warning: Using 'getaddrinfo' in statically linked applications/d"
}

cmd_arm() {
  arm_build dynamic
  arm_build static
}

# The terminal's flash holds 64 KiB for the server: the stripped dynamic
# server must fit (its file grows by whole 4 KiB pages, see the README's
# Footprint).
FIRMWARE_MAX_BYTES=65536
firmware_size_check() {
  local tmp size
  tmp=$(mktemp)
  cp build-arm/server/uisvr "$tmp" && arm-linux-gnueabi-strip "$tmp"
  size=$(stat -c %s "$tmp")
  rm -f "$tmp"
  [ "$size" -le $FIRMWARE_MAX_BYTES ] ||
    die "the dynamic ARM server is $size bytes stripped, over the firmware's $FIRMWARE_MAX_BYTES"
  log "the dynamic ARM server: $size bytes stripped (at most $FIRMWARE_MAX_BYTES); needs" \
    "$(glibc_needs build-arm/server/uisvr), uictl $(glibc_needs build-arm/client/uictl)"
}

# glibc_needs FILE: the newest symbol version of the C library FILE calls
# for, so the oldest glibc it runs on, with the calls of that version.
glibc_needs() {
  local syms v
  syms=$(arm-linux-gnueabi-objdump -T "$1")
  v=$(grep -o 'GLIBC_[0-9.]*' <<<"$syms" | sort -uV | tail -1)
  printf '%s (%s)' "$v" "$(awk -v v="($v)" 'index($0, v) { print $NF }' <<<"$syms" | sort | paste -sd' ')"
}

# The demo's session, recorded by the host's simulator (with the host's
# server), played back against the static ARM server under qemu-arm: every
# frame and packet must be equal. (The dynamic server has no clock socket,
# which a replay drives.)
arm_replay_check() {
  configure_build build >/dev/null
  local rec=build/test-output/demo-session-arm.uirec
  mkdir -p build/test-output
  bash tests/replay/demo_session.sh build "$ROOT" "$rec"
  build/replay/uisvr-replay "$rec" --out build/test-output/replay-arm \
      --server qemu-arm build-arm-static/server/uisvr ||
    die "the demo's session does not replay equal on the static ARM server (build/test-output/replay-arm/)"
}

cmd_test_arm() {
  local t0=$SECONDS
  log "ARM builds (build-arm/, build-arm-static/)"
  cmd_arm
  firmware_size_check
  local t1=$SECONDS
  local exclude=() link
  [ ${#ARM_TEST_EXCLUDE[@]} -eq 0 ] || exclude=(-E "$(IFS='|'; echo "${ARM_TEST_EXCLUDE[*]}")")
  for link in dynamic static; do
    log "ARM tests under qemu-arm, $link build"
    ctest --test-dir "$(arm_dir $link)" --output-on-failure -j "$JOBS" --timeout 120 "${exclude[@]}"
  done
  log "the demo's session recorded on the host, replayed on the static ARM server under qemu-arm"
  arm_replay_check
  local t2=$SECONDS
  log "installed trees and their start script"
  install_check host
  install_check arm
  app_cross_check
  log "ARM build $((t1 - t0)) s, emulated tests $((t2 - t1)) s, install checks $((SECONDS - t2)) s"
}

# install_build: builds what ./run install takes the files from, and names
# the folder. UISVR_INSTALL_FROM names a build folder to take them from
# instead (the tests of ./run install, which do not build).
install_build() {
  if [ -n "${UISVR_INSTALL_FROM:-}" ]; then
    echo "$UISVR_INSTALL_FROM"
  elif [ "${ARCH:-}" = arm ]; then
    local link=${ARM_LINK:-dynamic}
    arm_build "$link" >&2
    arm_dir "$link"
  else
    configure_build build-inst -DUISVR_TESTS=OFF -DUISVR_BENCH=OFF >&2
    echo build-inst
  fi
}

# What an image needs to run: the server, uictl and the firmware's files
# (pictures, start script, systemd unit), without the developer's files.
RUNTIME_COMPONENTS=(server uictl firmware)

# install_tree DIR [cmake --install options...]: installs build folder DIR
# (under DESTDIR if set), whole or, with INSTALL_RUNTIME=1, the runtime
# components only.
install_tree() {
  local dir=$1 c
  shift
  if [ "${INSTALL_RUNTIME:-0}" = 1 ]; then
    for c in "${RUNTIME_COMPONENTS[@]}"; do
      cmake --install "$dir" --prefix "${PREFIX:-/usr}" --component "$c" "$@"
    done
  else
    cmake --install "$dir" --prefix "${PREFIX:-/usr}" "$@"
  fi
}

# install_list DIR: the absolute paths the install of build folder DIR
# writes (under DESTDIR if set), found by an install into a scratch folder.
install_list() {
  local tmp
  tmp=$(mktemp -d)
  DESTDIR=$tmp install_tree "$1" >/dev/null
  (cd "$tmp" && find . -type f -o -type l) | sed "s|^\.|${DESTDIR:-}|" | sort
  rm -rf "$tmp"
}

# ./run install [--list|--system] [--runtime]: into DESTDIR; without
# DESTDIR, into this machine only with --system, after the list of what it
# writes; --list only prints that list; --runtime leaves out the
# developer's files.
cmd_install() {
  local system=0 list=0 arg
  INSTALL_RUNTIME=0
  for arg in "$@"; do
    case "$arg" in
      --system) system=1 ;;
      --list) list=1 ;;
      --runtime) INSTALL_RUNTIME=1 ;;
      *) usage_error "install: unknown argument: $arg" ;;
    esac
  done
  if [ -z "${DESTDIR:-}" ] && [ $system = 0 ] && [ $list = 0 ]; then
    usage_error "install: no DESTDIR; give DESTDIR=DIR for an image, or --system to write into this machine's ${PREFIX:-/usr} and /etc"
  fi
  local dir
  dir=$(install_build)
  if [ $list = 1 ]; then
    install_list "$dir"
    return 0
  fi
  if [ -z "${DESTDIR:-}" ]; then
    log "installing into this machine:"
    install_list "$dir"
  fi
  install_tree "$dir" --strip
}

# ---------------------------------------------------------------------------
# Helpers of the checks: a device root with the virtual hardware, and waits
# on a condition with a safety timeout.

# wait_until SECONDS COMMAND...: true once COMMAND succeeds, false after SECONDS.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# start_devroot DIR LOG: the virtual hardware on a fresh device root DIR;
# sets DEVROOT_PID.
start_devroot() {
  build-inst/sim/uisvr-devroot --dir "$1" >"$2" 2>&1 &
  DEVROOT_PID=$!
  wait_until 20 grep -q '^device root:' "$2" || {
    stop_devroot
    die "the device root did not come up: $(cat "$2")"
  }
}

stop_devroot() {
  kill "$DEVROOT_PID" 2>/dev/null || true
  wait "$DEVROOT_PID" 2>/dev/null || true
}

# Whether process $1 runs (a zombie not yet reaped by init does not).
live() {
  local stat
  kill -0 "$1" 2>/dev/null && stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
dead() { ! live "$1"; }

# A pid file that names a live process other than $2.
new_live_pid() {
  local pid
  pid=$(cat "$1" 2>/dev/null) && [ -n "$pid" ] && [ "$pid" != "${2:-}" ] && live "$pid"
}

# The files of the firmware image, as README's table has them: what it
# needs to run (./run install --runtime), then the developer's files.
RUNTIME_FILES="etc/init.d/S50uisvr
usr/bin/uictl
usr/etc/icon/call.bmp
usr/etc/icon/mute.bmp
usr/etc/icon/startup.bmp
usr/etc/icon/title.bmp
usr/etc/icon/wallpaper.bmp
usr/lib/systemd/system/uisvr.service
usr/sbin/uisvr"
INSTALLED_FILES="$RUNTIME_FILES
usr/include/uisvr/uiclient.h
usr/lib/cmake/uisvr-client/uisvr-client-config-version.cmake
usr/lib/cmake/uisvr-client/uisvr-client-config.cmake
usr/lib/cmake/uisvr-client/uisvr-client-targets-relwithdebinfo.cmake
usr/lib/cmake/uisvr-client/uisvr-client-targets.cmake
usr/lib/libuisvr_client.a
usr/lib/pkgconfig/uisvr-client.pc
usr/share/uisvr/arm-linux-gnueabi.cmake"
# And in the host's tree only, the test kit (no libpng or GoogleTest for
# the target), the key map of the standard input devices (which the
# terminal's firmware is built without) and the man pages.
HOST_ONLY_FILES="usr/include/uisvr/testkit.h
usr/include/uisvr/testkit_install.h
usr/lib/pkgconfig/uisvr-testkit.pc
usr/share/man/man1/uictl.1
usr/share/man/man8/uisvr.8
usr/share/uisvr/keymap
usr/lib/cmake/uisvr-client/uisvr-testkit-targets-relwithdebinfo.cmake
usr/lib/cmake/uisvr-client/uisvr-testkit-targets.cmake
usr/lib/libuisvr_testkit.a
usr/share/uisvr/icon/call.bmp
usr/share/uisvr/icon/mute.bmp
usr/share/uisvr/icon/startup.bmp
usr/share/uisvr/icon/title.bmp
usr/share/uisvr/icon/wallpaper.bmp"

# install_check host|arm: DESTDIR=<tmp> ./run install gives the documented
# tree; its start script starts the installed server on a device root that
# holds the installed pictures, says "running" once it accepts connections,
# starts it again when it is killed, stops it; and, started where the server
# cannot listen (a regular file at its socket), says it does not accept,
# ends that server after the grace period and serves once the file is gone.
# The host tree's script runs as the terminal's would, in BusyBox's sh with
# BusyBox's start-stop-daemon; the ARM one (its programs under qemu-arm) in
# dash, with no start-stop-daemon. The installed uictl is the script's probe.
install_check() {
  local arch=$1 tmp
  tmp=$(mktemp -d)
  local dest=$tmp/image
  ARCH=$arch DESTDIR=$dest cmd_install >/dev/null
  local got want=$INSTALLED_FILES
  [ "$arch" = arm ] || want=$(printf '%s\n%s\n' "$INSTALLED_FILES" "$HOST_ONLY_FILES")
  want=$(sort <<<"$want")
  got=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | sort)
  [ "$got" = "$want" ] || die "$arch install: the tree differs:
$(diff <(echo "$want") <(echo "$got"))"
  install_check_runtime "$arch" "$tmp/runtime"
  local kind
  kind=$(file -b "$dest/usr/sbin/uisvr")
  case "$arch:$kind" in
    arm:*ARM*dynamically\ linked*stripped*) ;;
    host:*ELF*stripped*) [[ $kind != *ARM* ]] || die "host install holds an ARM server" ;;
    *) die "$arch install: unexpected server binary: $kind" ;;
  esac
  cmp -s assets/title.bmp "$dest/usr/etc/icon/title.bmp" || die "$arch install: pictures differ"
  grep -q '^DAEMON=${UISVR_DAEMON:-/usr/sbin/uisvr}$' "$dest/etc/init.d/S50uisvr" ||
    die "$arch install: the start script does not name /usr/sbin/uisvr"
  grep -q '^UICTL=${UISVR_UICTL:-/usr/bin/uictl}$' "$dest/etc/init.d/S50uisvr" ||
    die "$arch install: the start script does not name /usr/bin/uictl"
  grep -qx 'ExecStart=/usr/sbin/uisvr' "$dest/usr/lib/systemd/system/uisvr.service" ||
    die "$arch install: the systemd unit does not start /usr/sbin/uisvr"

  local daemon uictl path shell
  if [ "$arch" = arm ]; then
    # Wrappers named as the programs, so that the script knows the emulated
    # server (qemu-arm .../uisvr) as the one it started.
    mkdir "$tmp/qemu"
    daemon=$tmp/qemu/uisvr
    uictl=$tmp/qemu/uictl
    # The target's shared libraries through QEMU_LD_PREFIX, not -L, so that
    # the program stays qemu-arm's first argument.
    printf '#!/bin/sh\nQEMU_LD_PREFIX=/usr/arm-linux-gnueabi exec qemu-arm %q "$@"\n' "$dest/usr/sbin/uisvr" >"$daemon"
    printf '#!/bin/sh\nQEMU_LD_PREFIX=/usr/arm-linux-gnueabi exec qemu-arm %q "$@"\n' "$dest/usr/bin/uictl" >"$uictl"
    chmod +x "$daemon" "$uictl"
    path=/usr/bin:/bin  # no start-stop-daemon (Debian has it in /usr/sbin)
    shell=(/bin/sh)
  else
    daemon=$dest/usr/sbin/uisvr
    uictl=$dest/usr/bin/uictl
    mkdir "$tmp/busybox"
    ln -s "$(command -v busybox)" "$tmp/busybox/start-stop-daemon"
    path=$tmp/busybox:/usr/bin:/bin
    shell=(busybox sh)
  fi
  local root=$tmp/root run=$tmp/run
  start_devroot "$root" "$tmp/devroot.log"
  cp "$dest"/usr/etc/icon/*.bmp "$root/usr/etc/icon/"
  # Short times for the second part; the emulated server needs a while to
  # come up.
  local init=(env PATH="$path" UISVR_ROOT="$root" UISVR_DAEMON="$daemon" UISVR_UICTL="$uictl"
              UISVR_RUN_DIR="$run" UISVR_LOG="$tmp/uisvr.log" UISVR_GRACE_MS=5000
              UISVR_CHECK_MS=500 UISVR_POLL_MS=100 UISVR_BACKOFF_MS=200 UISVR_BACKOFF_MAX_MS=1000
              "${shell[@]}" "$dest/etc/init.d/S50uisvr")
  local ok=1 old=
  "${init[@]}" start >/dev/null || ok=0
  local reach=("$uictl" --socket "$root/tmp/uisvr.0" text "installed $arch")
  if [ $ok = 1 ] && wait_until 20 "${reach[@]}"; then
    wait_until 20 "${init[@]}" status || {
      echo "$arch install: status does not say running: $("${init[@]}" status)" >&2
      ok=0
    }
    old=$(cat "$run/uisvr.pid")
    kill -KILL "$old"
    wait_until 20 new_live_pid "$run/uisvr.pid" "$old" && wait_until 20 "${reach[@]}" || {
      echo "$arch install: the server was not started again after it was killed" >&2
      ok=0
    }
  else
    echo "$arch install: the installed server does not listen on $root/tmp/uisvr.0" >&2
    ok=0
  fi
  install_check_stop || ok=0

  # A regular file where the socket goes: the server cannot listen.
  rm -f "$root/tmp/uisvr.0"
  : >"$root/tmp/uisvr.0"
  "${init[@]}" start >/dev/null || ok=0
  if wait_until 20 new_live_pid "$run/uisvr.pid"; then
    old=$(cat "$run/uisvr.pid")
    ! "${init[@]}" status >/dev/null || {
      echo "$arch install: status says running for a server that cannot listen" >&2
      ok=0
    }
    wait_until 30 grep -q "(pid $old) does not accept connections" "$tmp/uisvr.log" || {
      echo "$arch install: a server that cannot listen was not ended" >&2
      ok=0
    }
    rm -f "$root/tmp/uisvr.0"
    wait_until 30 "${init[@]}" status && wait_until 20 "${reach[@]}" || {
      echo "$arch install: no server once the socket could be made" >&2
      ok=0
    }
  else
    echo "$arch install: no server started" >&2
    ok=0
  fi
  install_check_stop || ok=0
  stop_devroot
  if [ $ok = 1 ]; then
    printf '%s install: tree, start, status, restart after a kill, a server that cannot listen, stop: ok\n' "$arch"
    rm -rf "$tmp"
  else
    die "$arch install check failed; log: $(tail -20 "$tmp/uisvr.log" 2>/dev/null)"
  fi
}

# install_check_runtime host|arm DIR: ./run install --runtime into DIR
# gives what an image needs to run and nothing of the developer's, the same
# bytes as the whole install.
install_check_runtime() {
  local want got f
  ARCH=$1 DESTDIR=$2 cmd_install --runtime >/dev/null
  want=$(sort <<<"$RUNTIME_FILES")
  [ "$1" = arm ] || want=$(printf '%s\nusr/share/uisvr/keymap\n' "$want" | sort)
  got=$(cd "$2" && find . -type f -o -type l | sed 's|^\./||' | sort)
  [ "$got" = "$want" ] || die "$1 runtime install: the tree differs:
$(diff <(echo "$want") <(echo "$got"))"
  for f in $got; do
    cmp -s "$2/$f" "$dest/$f" || die "$1 runtime install: $f differs from the whole install's"
  done
}

# Stops the server of install_check through its script (init, run, reach,
# arch of the caller): nothing of it runs after, nothing accepts.
install_check_stop() {
  local supervisor server pid ok=0
  supervisor=$(cat "$run/uisvr-supervisor.pid" 2>/dev/null || true)
  server=$(cat "$run/uisvr.pid" 2>/dev/null || true)
  "${init[@]}" stop >/dev/null || ok=1
  for pid in $supervisor $server; do
    dead "$pid" || { echo "$arch install: pid $pid still runs after stop" >&2; ok=1; kill -KILL "$pid"; }
  done
  "${reach[@]}" >/dev/null 2>&1 && { echo "$arch install: still listening after stop" >&2; ok=1; }
  return $ok
}

# ---------------------------------------------------------------------------

# The stripped sizes of the ARM programs of both builds, with the shared
# libraries the dynamic ones need, and the server's memory after start-up
# with 8 clients connected (host build, build-inst/).
cmd_footprint() {
  cmd_arm >&2
  local tmp
  tmp=$(mktemp -d)
  local p link
  for link in dynamic static; do
    for p in server/uisvr client/uictl; do
      cp "$(arm_dir $link)/$p" "$tmp/${p#*/}" && arm-linux-gnueabi-strip "$tmp/${p#*/}"
      printf '%s ARM %s stripped: %d bytes\n' "${p#*/}" "$link" "$(stat -c %s "$tmp/${p#*/}")"
    done
    arm-linux-gnueabi-size "$tmp/uisvr" | sed 's/^/       /'
    if [ $link = dynamic ]; then
      printf '       needs: %s\n' "$(arm-linux-gnueabi-readelf -d "$tmp/uisvr" |
        sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
    fi
  done

  configure_build build-inst -DUISVR_TESTS=OFF -DUISVR_BENCH=OFF >/dev/null
  local root=$tmp/root
  start_devroot "$root" "$tmp/devroot.log"
  UISVR_ROOT=$root build-inst/server/uisvr 2>/dev/null &
  local server=$!
  local sock=$root/tmp/uisvr.0
  local before clients=()
  footprint_end() {
    kill "${clients[@]}" "$server" 2>/dev/null || true
    wait "${clients[@]}" "$server" 2>/dev/null || true
    stop_devroot
    rm -rf "$tmp"
  }
  wait_until 20 build-inst/client/uictl --socket "$sock" text "start" || {
    footprint_end
    die "the server did not start"
  }
  server_fds() { find /proc/"$server"/fd -mindepth 1 | wc -l; }
  before=$(server_fds)
  local rss0
  rss0=$(awk '/^VmRSS/ {print $2}' /proc/$server/status)
  local i
  for i in 1 2 3 4 5 6 7 8; do
    build-inst/client/uictl --socket "$sock" text "client $i" --then-events --timeout 60000 >/dev/null &
    clients+=($!)
  done
  wait_until 20 eval 'test "$(server_fds)" -ge $((before + 8))' || {
    footprint_end
    die "not all 8 clients connected"
  }
  printf 'uisvr  host build (%s), resident: %s kB after start-up; with 8 clients:\n' \
    "$(uname -m)" "$rss0"
  grep -E '^(VmRSS|RssAnon|RssFile|VmData)' /proc/$server/status | sed 's/^/       /'
  # Private memory: the pages of the server's own, not shared with another
  # process (heap, stack, data, and library pages it wrote to).
  printf 'private memory, 8 clients: %d kB\n' \
    "$(awk '/^Private_(Clean|Dirty):/ { kb += $2 } END { print kb }' /proc/$server/smaps_rollup)"
  footprint_end
}
