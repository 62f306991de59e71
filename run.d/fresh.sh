# The README's two commands on fresh machines: a minimal Debian root
# (debootstrap --variant=minbase: bash and apt, nothing else) per release,
# with a clean clone of the committed HEAD, ./run test in it as root, then
# ./run sim until its page answers; then ./run deb there, and the host's
# packages installed with apt on a second fresh root and used as a user
# would (tests/packaging/installed_packages_check.sh). A developer's
# command, not part of ./run test: about a quarter of an hour per release.

EXTRA_HELP+="  test-fresh [bookworm|trixie|all] [packages]
                   ./run test, then ./run sim, then ./run deb, in a clean
                   clone of HEAD on a fresh minimal Debian root of each
                   release, and the host's packages installed with apt on
                   another and used there (as root; debootstrap, cached
                   under \${TMPDIR:-/tmp}/uisvr-fresh); packages: only the
                   last two; logs in build/test-fresh/
"

FRESH_RELEASES=(bookworm trixie)
FRESH_MIRROR=${FRESH_MIRROR:-http://deb.debian.org/debian}
FRESH_CACHE=${TMPDIR:-/tmp}/uisvr-fresh
# Safety bounds: a fresh ./run test takes about ten minutes, the page of a
# built tree a few seconds.
FRESH_TEST_TIMEOUT=3600
FRESH_SIM_TIMEOUT=600

# The mount points at or under folder $1, deepest first.
fresh_mounts_under() {
  awk -v root="$1" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

# Ends every process whose root folder is $1 (what a test left running).
fresh_kill_inside() {
  local p link
  for p in /proc/[0-9]*; do
    link=$(readlink "$p/root" 2>/dev/null) || continue
    [ "$link" = "$1" ] || [[ $link == "$1"/* ]] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  return 0
}

# Unmounts what is mounted under $1, then removes it; a folder that still
# has a mount inside is left where it is.
fresh_remove_root() {
  local root=$1 m
  [ -d "$root" ] || return 0
  fresh_kill_inside "$root"
  for m in $(fresh_mounts_under "$root"); do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
  if [ -n "$(fresh_mounts_under "$root")" ]; then
    printf 'test-fresh: %s still has mounts inside, left in place:\n%s\n' "$root" \
      "$(fresh_mounts_under "$root")" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

# The cached minimal root of release $1, made once with debootstrap.
fresh_tarball() {
  local release=$1 tarball=$FRESH_CACHE/$1-minbase.tar.gz
  if [ ! -f "$tarball" ]; then
    local dir=$FRESH_CACHE/make-$release
    fresh_remove_root "$dir" || die "cannot clear $dir"
    log "debootstrap $release (once; cached as $tarball)" >&2
    debootstrap --variant=minbase "$release" "$dir" "$FRESH_MIRROR" >"$FRESH_CACHE/make-$release.log" 2>&1 ||
      { fresh_remove_root "$dir"; die "debootstrap $release failed: see $FRESH_CACHE/make-$release.log"; }
    tar -C "$dir" -czf "$tarball.part" . && mv "$tarball.part" "$tarball"
    fresh_remove_root "$dir"
  fi
  echo "$tarball"
}

# The environment of a command in the fresh root: nothing of the host's but
# the terminal type and, where the host reaches the registries through a CA
# bundle of its own, that bundle.
fresh_env() {
  local env=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
             LANG=C.UTF-8 TERM="${TERM:-dumb}")
  [ -f "$1/etc/ssl/host-ca-bundle.pem" ] && env+=(NODE_EXTRA_CA_CERTS=/etc/ssl/host-ca-bundle.pem)
  printf '%s\n' "${env[@]}"
}

# The host's CA bundle, as the environment names it, if any.
fresh_host_ca() {
  local v
  for v in NODE_EXTRA_CA_CERTS SSL_CERT_FILE CURL_CA_BUNDLE; do
    [ -n "${!v:-}" ] && [ -f "${!v}" ] && { echo "${!v}"; return 0; }
  done
  return 1
}

# fresh_setup_root ROOT TARBALL: the minimal root, the clone of HEAD, the
# host's CA bundle and name service, and what the tests need of a running
# system: processes, terminals of its own (apt's log), and the browser's
# shared memory.
fresh_setup_root() {
  local root=$1 ca
  tar -C "$root" -xzf "$2" || return 1
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  if ca=$(fresh_host_ca); then
    mkdir -p "$root/etc/ssl" && cp "$ca" "$root/etc/ssl/host-ca-bundle.pem" || return 1
  fi
  git clone -q --no-hardlinks "$ROOT" "$root/src/uisvr" || return 1
  mount -t proc proc "$root/proc" || return 1
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" || return 1
  ln -sf pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
}

# fresh_release RELEASE LOGDIR [packages]: one release; prints its verdict
# lines and returns non-zero when a command failed.
fresh_release() {
  local release=$1 logs=$2 what=${3:-all} tarball root rc=0
  tarball=$(fresh_tarball "$release") || return 1
  root=$(mktemp -d "$FRESH_CACHE/root-$release-XXXXXX") || return 1
  if ! fresh_setup_root "$root" "$tarball"; then
    printf '%-9s cannot set up a fresh root in %s\n' "$release" "$root"
    fresh_remove_root "$root"
    return 1
  fi

  local env
  mapfile -t env < <(fresh_env "$root")
  local in_root=(chroot "$root" /usr/bin/env -i "${env[@]}")

  if [ "$what" = packages ]; then
    fresh_packages "$release" "$logs" "$root" "$tarball" || rc=1
    fresh_remove_root "$root" || rc=1
    return $rc
  fi

  local t0=$SECONDS verdict=pass
  timeout "$FRESH_TEST_TIMEOUT" "${in_root[@]}" bash -c 'cd /src/uisvr && ./run test' \
    >"$logs/$release-test.log" 2>&1 || verdict=FAIL
  local t_test=$((SECONDS - t0))
  local dirty
  dirty=$(git -C "$root/src/uisvr" -c safe.directory='*' status --porcelain 2>&1)
  [ -z "$dirty" ] || { verdict=FAIL; printf 'work tree changed by ./run test:\n%s\n' "$dirty" >>"$logs/$release-test.log"; }
  printf '%-9s ./run test  %-4s %5d s   %s\n' "$release" "$verdict" "$t_test" "$logs/$release-test.log"
  [ $verdict = pass ] || rc=1

  # ./run sim on a free port: it prints the page's address; the page must
  # answer.
  t0=$SECONDS
  verdict=FAIL
  local simlog=$logs/$release-sim.log
  setsid "${in_root[@]}" bash -c 'cd /src/uisvr && exec ./run sim --port 0' >"$simlog" 2>&1 &
  local sim=$!
  local deadline=$((SECONDS + FRESH_SIM_TIMEOUT)) url=
  while [ $SECONDS -lt $deadline ] && kill -0 "$sim" 2>/dev/null; do
    url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$simlog" | head -1) && [ -n "$url" ] && break
    sleep 0.2
  done
  if [ -n "$url" ] && curl -fsS -m 10 "$url" 2>>"$simlog" | grep -qi '<html'; then
    verdict=pass
  fi
  local t_sim=$((SECONDS - t0))
  kill -TERM -- "-$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  printf '%-9s ./run sim   %-4s %5d s   %s%s\n' "$release" "$verdict" "$t_sim" "$simlog" "${url:+ ($url answered)}"
  [ $verdict = pass ] || rc=1

  fresh_packages "$release" "$logs" "$root" "$tarball" || rc=1
  fresh_remove_root "$root" || rc=1
  return $rc
}

# fresh_packages RELEASE LOGDIR ROOT TARBALL: ./run deb in ROOT (the clone
# there), then on a second fresh root of the release, with the sources but
# nothing built or installed, the host's packages installed by apt from
# their files and used (installed_packages_check.sh); a verdict line each.
fresh_packages() {
  local release=$1 logs=$2 root=$3 tarball=$4 rc=0 env
  mapfile -t env < <(fresh_env "$root")
  local t0=$SECONDS verdict=pass
  timeout "$FRESH_TEST_TIMEOUT" chroot "$root" /usr/bin/env -i "${env[@]}" bash -c 'cd /src/uisvr && ./run deb' \
    >"$logs/$release-deb.log" 2>&1 || verdict=FAIL
  printf '%-9s ./run deb   %-4s %5d s   %s\n' "$release" "$verdict" "$((SECONDS - t0))" "$logs/$release-deb.log"
  cp "$root/src/uisvr/build-deb/lintian.txt" "$logs/$release-lintian.txt" 2>/dev/null || true
  [ $verdict = pass ] || return 1

  local user
  user=$(mktemp -d "$FRESH_CACHE/root-$release-user-XXXXXX") || return 1
  if ! fresh_setup_root "$user" "$tarball"; then
    printf '%-9s cannot set up a fresh root in %s\n' "$release" "$user"
    fresh_remove_root "$user"
    return 1
  fi
  mkdir "$user/debs"
  cp "$root"/src/uisvr/build-deb/*.deb "$user/debs/"
  t0=$SECONDS
  verdict=pass
  timeout "$FRESH_TEST_TIMEOUT" chroot "$user" /usr/bin/env -i "${env[@]}" \
    sh /src/uisvr/tests/packaging/installed_packages_check.sh /debs >"$logs/$release-packages.log" 2>&1 || verdict=FAIL
  printf '%-9s packages    %-4s %5d s   %s\n' "$release" "$verdict" "$((SECONDS - t0))" "$logs/$release-packages.log"
  [ $verdict = pass ] || rc=1
  fresh_remove_root "$user" || rc=1
  return $rc
}

cmd_test_fresh() {
  local which=${1:-all} what=${2:-all} releases=()
  case "$which" in
    all) releases=("${FRESH_RELEASES[@]}") ;;
    bookworm|trixie) releases=("$which") ;;
    *) die "test-fresh: unknown release: $which (bookworm, trixie or all)" ;;
  esac
  case "$what" in
    all|packages) ;;
    *) die "test-fresh: unknown part: $what (packages, or nothing for all)" ;;
  esac
  [ "$(id -u)" -eq 0 ] || die "test-fresh makes chroots and mounts: run it as root"
  ensure_packages debootstrap git curl
  mkdir -p "$FRESH_CACHE" build/test-fresh
  local logs
  logs=$(cd build/test-fresh && pwd)
  log "fresh roots of ${releases[*]}, clone of $(git rev-parse --short HEAD)"
  local release failed=0
  for release in "${releases[@]}"; do
    fresh_release "$release" "$logs" "$what" || failed=1
  done
  [ $failed -eq 0 ] || die "test-fresh: a command failed on a fresh root (logs in $logs)"
}
