# The host's Debian packages, built by dpkg-buildpackage and debhelper from
# packaging/debian/ on a copy of the tree, then checked by lintian.

EXTRA_HELP+="  deb              the host's Debian packages uisvr-tools and
                   libuisvr-client-dev into build-deb/ (dpkg-buildpackage,
                   debhelper), with lintian's tags on them (lintian.txt)
"

DEB_PACKAGES=(dpkg-dev debhelper fakeroot lintian)

cmd_deb() {
  ensure_packages "${BUILD_PACKAGES[@]}" "${DEB_PACKAGES[@]}"
  local version tmp src out=$ROOT/build-deb
  version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
  tmp=$(mktemp -d)
  src=$tmp/uisvr-$version
  mkdir "$src"
  # The tracked files and the new ones not ignored, as they are now.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ ! -e "$f" ] || cp --parents -t "$src" "$f"; done
  cp -r packaging/debian "$src/debian"
  log "dpkg-buildpackage in $src"
  (cd "$src" && DEB_BUILD_OPTIONS="parallel=$JOBS" dpkg-buildpackage -b -uc -us >"$tmp/build.log" 2>&1) ||
    die "dpkg-buildpackage failed: $(tail -30 "$tmp/build.log")"
  rm -rf "$out"
  mkdir -p "$out"
  mv "$tmp"/*.deb "$tmp"/*.changes "$tmp"/*.buildinfo "$tmp/build.log" "$out/"
  rm -rf "$tmp"
  log "lintian"
  (cd "$out" && lintian --info --display-info ./*.changes) | tee "$out/lintian.txt" || true
  ls "$out"/*.deb
}
