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
