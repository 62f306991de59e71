# Building an application against an installed uisvr, as its developers do:
# the build installed into a temporary prefix, then, outside the tree,
# examples/ and template/ built with pkg-config and as CMake projects of
# their own, their tests (on the test kit and the installed server) run
# there (tests/packaging/app_check.sh).

EXTRA_HELP+="  test-app         install build/ into a temporary prefix and build
                   examples/ and template/ outside the tree against it, with
                   pkg-config and as CMake projects, and run their tests
                   (part of test)
"
TEST_EXTRAS+=(cmd_test_app)
TEST_TITLES[cmd_test_app]="an application built against the installed tree"

cmd_test_app() {
  configure_build build
  local tmp
  tmp=$(mktemp -d /tmp/uisvr-app-XXXXXX)
  local prefix=$tmp/prefix
  # The server and the developer's files; the firmware component (the
  # pictures in /usr/etc/icon, the start script) has absolute paths.
  local component
  for component in server dev; do
    cmake --install build --prefix "$prefix" --component "$component" >/dev/null
  done
  JOBS=$JOBS sh tests/packaging/app_check.sh "$prefix" "$tmp/apps" || die "kept: $tmp"
  rm -rf "$tmp"  # kept when a step fails, to look at
}

# app_cross_check: an application cross-built for the terminal against the
# ARM tree installed into a folder (./run install ARCH=arm DESTDIR=SYSROOT),
# the README's two ways: pkg-config with PKG_CONFIG_SYSROOT_DIR, and CMake
# with the installed toolchain file and UISVR_SYSROOT, which finds the ARM
# package of uisvr-client there. Each program is ARM code that runs under
# qemu-arm as far as its missing server.
app_cross_check() {
  local tmp sysroot flags
  tmp=$(mktemp -d)
  sysroot=$tmp/sysroot
  ARCH=arm DESTDIR=$sysroot cmd_install >/dev/null
  flags=$(PKG_CONFIG_SYSROOT_DIR=$sysroot PKG_CONFIG_LIBDIR=$sysroot/usr/lib/pkgconfig \
    pkg-config --cflags --libs uisvr-client) || die "pkg-config does not find the ARM uisvr-client in $sysroot"
  [[ $flags == *"-I$sysroot/usr/include"* ]] || die "pkg-config's flags are not under the sysroot: $flags"
  # shellcheck disable=SC2086 # the flags are words
  arm-linux-gnueabi-g++ -std=c++17 -Wall -Wextra -Werror template/my_app.cpp $flags -o "$tmp/my-app-pc" ||
    die "the template does not cross-build with pkg-config: $flags (kept: $tmp)"
  cmake -S template -B "$tmp/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$sysroot/usr/share/uisvr/arm-linux-gnueabi.cmake" -DUISVR_SYSROOT="$sysroot" \
      -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$tmp/cmake.log" 2>&1 &&
    cmake --build "$tmp/build" >>"$tmp/cmake.log" 2>&1 ||
    die "the template does not cross-build with CMake and the installed toolchain file: $(tail -20 "$tmp/cmake.log") (kept: $tmp)"
  grep -q "uisvr-client_DIR:PATH=$sysroot/usr/lib/cmake/uisvr-client" "$tmp/build/CMakeCache.txt" ||
    die "CMake found another uisvr-client: $(grep uisvr-client_DIR "$tmp/build/CMakeCache.txt")"
  local app out
  for app in "$tmp/my-app-pc" "$tmp/build/my-app"; do
    file -b "$app" | grep -q 'ARM.*dynamically linked' || die "$app: $(file -b "$app")"
    out=$(UISVR_ROOT=$tmp/none QEMU_LD_PREFIX=/usr/arm-linux-gnueabi qemu-arm "$app" 2>&1) &&
      die "$app ran without a server"
    [[ $out == "my-app: $tmp/none/tmp/uisvr.0: No such file or directory" ]] || die "$app under qemu-arm: $out"
  done
  log "template/ cross-built against the installed ARM tree: with pkg-config (PKG_CONFIG_SYSROOT_DIR) and with CMake (the installed toolchain file); both run under qemu-arm"
  rm -rf "$tmp"
}
