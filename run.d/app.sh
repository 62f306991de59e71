# Building an application against an installed uisvr, as its developers do:
# the build installed into a temporary prefix, then, outside the tree, the
# demo built with the one pkg-config line of the README and examples/ built
# as a project of its own with find_package(uisvr-client), whose demo test
# (on the test kit and the installed server) runs there.

EXTRA_HELP+="  test-app         install build/ into a temporary prefix and build an
                   application outside the tree against it: with pkg-config
                   and, as a CMake project, examples/ with its demo test,
                   which is run (part of test)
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
  local pc_flags
  pc_flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs uisvr-client) ||
    die "pkg-config does not find uisvr-client in $prefix (kept: $tmp)"

  # An application of one file, away from the tree: only the installed
  # header and library can be found.
  mkdir "$tmp/pc"
  cp examples/demo.cpp "$tmp/pc/app.cpp"
  (cd "$tmp/pc" && g++ -std=c++17 -Wall -Wextra -Werror app.cpp $pc_flags -o app) ||
    die "the application does not build with: g++ -std=c++17 app.cpp $pc_flags (kept: $tmp)"
  log "built with: g++ -std=c++17 app.cpp \$(pkg-config --cflags --libs uisvr-client)"

  # examples/ as an application's CMake project, with its demo test.
  cp -r examples "$tmp/src"
  cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
  cmake --build "$tmp/build" -j "$JOBS" >/dev/null
  ctest --test-dir "$tmp/build" --output-on-failure -j "$JOBS" --timeout 120 ||
    die "the demo's test fails when built against the installed tree (kept: $tmp)"
  log "examples/ built against the installed tree with find_package(uisvr-client); its test passed there"
  rm -rf "$tmp"  # kept when a step fails, to look at
}
