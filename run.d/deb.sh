# The Debian packages, built by dpkg-buildpackage and debhelper from
# packaging/debian/ on a copy of the tree: the host's, and the terminal's
# firmware files cross-built for armel (the build profile
# pkg.uisvr.firmware), with a tarball of the firmware tree and its
# manifest; then lintian on all of them.

EXTRA_HELP+="  deb              the Debian packages into build-deb/ (dpkg-buildpackage,
                   debhelper): the host's uisvr-tools and libuisvr-client-dev,
                   the terminal's uisvr-firmware for armel (cross-built), a
                   tarball of the firmware tree with its manifest, and
                   lintian's tags on the packages (lintian.txt)
"

DEB_PACKAGES=(build-essential dpkg-dev debhelper fakeroot lintian git)

# deb_source DIR: the tracked files and the new ones not ignored, as they
# are now, with packaging/debian as debian/.
deb_source() {
  mkdir "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ ! -e "$f" ] || cp --parents -t "$1" "$f"; done
  cp -r packaging/debian "$1/debian"
}

# deb_build NAME TMP [dpkg-buildpackage options...]: one build, in a copy
# of its own under TMP; its files land in TMP/out.
deb_build() {
  local name=$1 tmp=$2 version
  shift 2
  version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
  mkdir -p "$tmp/$name" "$tmp/out"
  deb_source "$tmp/$name/uisvr-$version"
  log "dpkg-buildpackage $* ($name)"
  (cd "$tmp/$name/uisvr-$version" &&
    DEB_BUILD_OPTIONS="parallel=$JOBS" dpkg-buildpackage -b -uc -us "$@" >"$tmp/out/build-$name.log" 2>&1) ||
    die "dpkg-buildpackage ($name) failed: $(tail -30 "$tmp/out/build-$name.log")"
  mv "$tmp/$name"/*.deb "$tmp/$name"/*.changes "$tmp/$name"/*.buildinfo "$tmp/out/"
}

# firmware_tarball DEB OUT: the firmware package's files as a tarball
# (OUT.tar.gz, owned by root, names sorted) and its manifest (OUT.manifest:
# mode, size, sha256 and path of each file), checked against each other on
# a fresh unpacking of the tarball.
firmware_tarball() {
  local deb=$1 out=$2 tree check
  tree=$(mktemp -d)
  dpkg-deb -x "$deb" "$tree"
  tar -C "$tree" --sort=name --owner=0 --group=0 --numeric-owner -cf - . | gzip -n -9 >"$out.tar.gz"
  firmware_manifest "$tree" >"$out.manifest"
  check=$(mktemp -d)
  tar -C "$check" -xzf "$out.tar.gz"
  cmp -s "$out.manifest" <(firmware_manifest "$check") ||
    die "the firmware tarball does not match its manifest: $(diff "$out.manifest" <(firmware_manifest "$check"))"
  local server
  server=$(awk '$4 == "/usr/sbin/uisvr" { print $2 }' "$out.manifest")
  [ -n "$server" ] && [ "$server" -le "$FIRMWARE_MAX_BYTES" ] ||
    die "the firmware package's server is ${server:-not there} bytes, over $FIRMWARE_MAX_BYTES"
  file -b "$check/usr/sbin/uisvr" | grep -q 'ARM.*dynamically linked' ||
    die "the firmware package's server: $(file -b "$check/usr/sbin/uisvr")"
  log "the firmware package's server: $server bytes; needs $(glibc_needs "$check/usr/sbin/uisvr")," \
    "uictl $(glibc_needs "$check/usr/bin/uictl")"
  rm -rf "$tree" "$check"
}

# firmware_manifest TREE: one line a file, sorted by path.
firmware_manifest() {
  (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort | while IFS= read -r f; do
    printf '%s %s %s /%s\n' "$(stat -c %a "$f")" "$(stat -c %s "$f")" "$(sha256sum <"$f" | cut -d' ' -f1)" "$f"
  done)
}

cmd_deb() {
  ensure_packages "${BUILD_PACKAGES[@]}" "${DEB_PACKAGES[@]}" "${ARM_PACKAGES[@]}"
  local tmp out=$ROOT/build-deb version
  version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
  tmp=$(mktemp -d)
  deb_build host "$tmp"
  # -d: the build dependencies are the host's (the cross compiler and
  # CMake), not the armel packages dpkg-checkbuilddeps would look for.
  deb_build firmware "$tmp" --host-arch=armel --build-profiles=pkg.uisvr.firmware -d
  rm -rf "$out"
  mkdir -p "$out"
  mv "$tmp"/out/* "$out/"
  rm -rf "$tmp"
  firmware_tarball "$out/uisvr-firmware_${version}_armel.deb" "$out/uisvr-firmware_${version}_armel"
  log "lintian"
  (cd "$out" && lintian --info --display-info ./*.changes) | tee "$out/lintian.txt" || true
  ls "$out"/*.deb "$out"/*.tar.gz "$out"/*.manifest
}
