#!/bin/sh
# ./run's command line and ./run install's safety, from the source tree:
#
#   run_install_test.sh CASE
#
# The environment names the source tree (SOURCE_DIR) and a configured,
# built tree (BUILD_DIR) that ./run install takes its files from
# (UISVR_INSTALL_FROM), so that no case builds. Nothing is written outside
# a temporary folder: the cases that install give DESTDIR, and the refused
# ones must stop before any install. Exit 0 passed, 1 failed.

set -u

CASE=$1
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
RUN=$SOURCE_DIR/run
export UISVR_INSTALL_FROM=$BUILD_DIR
unset ARCH ARM_LINK DESTDIR PREFIX

fail() {
  echo "FAIL ($CASE): $*" >&2
  exit 1
}

# refused WHAT COMMAND...: COMMAND ends with status 2, the usage on its
# standard error, nothing on its standard output and no file in $TMP/img.
refused() {
  what=$1
  shift
  "$@" >"$TMP/out" 2>"$TMP/err"
  rc=$?
  [ $rc -eq 2 ] || fail "$what: status $rc, not 2: $(cat "$TMP/err")"
  grep -q '^usage: ./run <command>' "$TMP/err" || fail "$what: no usage: $(cat "$TMP/err")"
  [ ! -s "$TMP/out" ] || fail "$what: wrote to its output: $(cat "$TMP/out")"
  [ ! -e "$TMP/img" ] || fail "$what: installed into $TMP/img"
}

# Settings that ./run does not know, as arguments, in any place after the
# command, and for commands that would otherwise build, test or install.
case_unknown_setting() {
  refused "install BOGUS=1" "$RUN" install BOGUS=1 DESTDIR="$TMP/img"
  refused "install, BOGUS=1 last" "$RUN" install DESTDIR="$TMP/img" BOGUS=1
  refused "build CC=gcc" "$RUN" build CC=gcc
  refused "help BOGUS=1" "$RUN" help BOGUS=1
  refused "build arch=arm" "$RUN" build arch=arm
}

# ARCH and ARM_LINK outside their values, as arguments or from the
# environment.
case_bad_values() {
  refused "ARCH=mips" "$RUN" install ARCH=mips DESTDIR="$TMP/img"
  refused "ARCH=mips from the environment" env ARCH=mips DESTDIR="$TMP/img" "$RUN" install
  refused "ARCH= x86_64" "$RUN" arm ARCH=x86_64
  refused "ARM_LINK=shared" "$RUN" install ARCH=arm ARM_LINK=shared DESTDIR="$TMP/img"
  grep -q 'ARM_LINK is "shared": dynamic or static' "$TMP/err" || fail "ARM_LINK=shared: $(cat "$TMP/err")"
}

# Arguments no command takes, and unknown commands.
case_unknown_argument() {
  refused "build extra" "$RUN" build extra
  refused "help extra" "$RUN" help extra
  refused "install --bogus" "$RUN" install --bogus DESTDIR="$TMP/img"
  refused "no such command" "$RUN" no-such-command
}

# Without DESTDIR, the install refuses unless told --system: as root or
# not, with or without PREFIX.
case_no_destdir() {
  refused "install" "$RUN" install
  grep -q -- '--system' "$TMP/err" || fail "the refusal does not name --system: $(cat "$TMP/err")"
  refused "install PREFIX=..." "$RUN" install PREFIX="$TMP/img"
  refused "install DESTDIR=" "$RUN" install DESTDIR= ARCH=host
}

# DESTDIR as an argument and from the environment: the files are under
# DESTDIR, exactly those --list names, and every file of cmake's manifest
# of the install (its paths without DESTDIR) is there, none elsewhere.
case_destdir() {
  for form in argument environment; do
    dest=$TMP/img-$form
    if [ $form = argument ]; then
      "$RUN" install ARCH=host DESTDIR="$dest" PREFIX=/usr >"$TMP/out" 2>&1
    else
      env ARCH=host DESTDIR="$dest" PREFIX=/usr "$RUN" install >"$TMP/out" 2>&1
    fi || fail "$form: install failed: $(tail -5 "$TMP/out")"
    sed "s|^|$dest|" "$BUILD_DIR/install_manifest.txt" | sort >"$TMP/manifest"
    for f in usr/sbin/uisvr usr/bin/uictl etc/init.d/S50uisvr usr/etc/icon/title.bmp; do
      [ -f "$dest/$f" ] || fail "$form: no $f under DESTDIR"
    done
    "$RUN" install --list DESTDIR="$dest" >"$TMP/list" 2>"$TMP/err" || fail "--list failed: $(cat "$TMP/err")"
    (cd "$dest" && find . -type f -o -type l) | sed "s|^\.|$dest|" | sort >"$TMP/found"
    cmp -s "$TMP/list" "$TMP/found" || fail "$form: --list differs from the tree: $(diff "$TMP/list" "$TMP/found")"
    cmp -s "$TMP/manifest" "$TMP/found" ||
      fail "$form: the install wrote outside DESTDIR: $(diff "$TMP/manifest" "$TMP/found")"
  done
}

# --runtime: what an image needs to run (README's table, "to run" and "for
# scripts"), nothing to build applications with; --list --runtime names
# the same files.
case_runtime() {
  dest=$TMP/img
  "$RUN" install --runtime DESTDIR="$dest" >"$TMP/out" 2>&1 || fail "install failed: $(tail -5 "$TMP/out")"
  for f in usr/sbin/uisvr usr/bin/uictl etc/init.d/S50uisvr usr/lib/systemd/system/uisvr.service \
      usr/etc/icon/startup.bmp usr/etc/icon/wallpaper.bmp usr/etc/icon/title.bmp usr/etc/icon/mute.bmp \
      usr/etc/icon/call.bmp; do
    [ -f "$dest/$f" ] || fail "no $f under DESTDIR"
  done
  dev=$(cd "$dest" && find . \( -path './usr/include*' -o -name '*.a' -o -name '*.pc' -o -name '*.cmake' \
    -o -path './usr/share/man*' \) -print)
  [ -z "$dev" ] || fail "developer's files in the runtime tree: $dev"
  "$RUN" install --list --runtime DESTDIR="$dest" >"$TMP/list" 2>"$TMP/err" || fail "--list failed: $(cat "$TMP/err")"
  (cd "$dest" && find . -type f -o -type l) | sed "s|^\.|$dest|" | sort >"$TMP/found"
  cmp -s "$TMP/list" "$TMP/found" || fail "--list --runtime differs from the tree: $(diff "$TMP/list" "$TMP/found")"
}

# --list without DESTDIR names this machine's paths and writes nothing.
case_list() {
  "$RUN" install --list >"$TMP/list" 2>"$TMP/err" || fail "--list failed: $(cat "$TMP/err")"
  for f in /usr/sbin/uisvr /usr/bin/uictl /etc/init.d/S50uisvr /usr/etc/icon/title.bmp; do
    grep -qx "$f" "$TMP/list" || fail "--list does not name $f: $(cat "$TMP/list")"
  done
  other=$(grep -v -e '^/usr/' -e '^/etc/' "$TMP/list")
  [ -z "$other" ] || fail "--list names paths outside /usr and /etc: $other"
}

"case_$CASE"
