#!/bin/sh
# Applications built against an installed uisvr, as their developers build
# them (./run test-app on a temporary prefix, ./run test-fresh on /usr of a
# fresh machine with the packages):
#
#   app_check.sh PREFIX WORK
#
# In WORK, away from the tree: examples/ and template/, each built with
# pkg-config (uisvr-client, uisvr-testkit) and as a CMake project
# (find_package(uisvr-client)), their tests run; then the template's test
# with UISVR_TESTKIT_UPDATE=1 writes a missing golden picture into its
# source folder, the same picture as the one kept there. Prints a line per
# step; exit 0 passed, 1 failed (WORK kept).

set -eu
PREFIX=$1
WORK=$2
SRC=$(cd "$(dirname "$0")/../.." && pwd)
JOBS=${JOBS:-4}
export PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig
STRICT="-Wall -Wextra -Werror"

fail() {
  echo "app check: FAIL: $*" >&2
  exit 1
}
mkdir -p "$WORK"
cp -r "$SRC/examples" "$WORK/examples"
cp -r "$SRC/template" "$WORK/template"

# pkg-config: the demo and its test with the compiler's command line, the
# program and the pictures named as the CMake build names them.
e=$WORK/examples
client=$(pkg-config --cflags --libs uisvr-client) || fail "pkg-config does not find uisvr-client"
kit=$(pkg-config --cflags --libs uisvr-testkit gtest_main) || fail "pkg-config does not find uisvr-testkit"
# shellcheck disable=SC2086 # the flags are words
g++ -std=c++17 $STRICT "$e/demo.cpp" $client -o "$e/demo" || fail "the demo does not build with pkg-config"
# shellcheck disable=SC2086
g++ -std=c++17 $STRICT -DDEMO_BINARY="\"$e/demo\"" -DDEMO_GOLDEN_DIR="\"$e/golden\"" "$e/demo_test.cpp" $kit \
  -o "$e/demo-test" || fail "the demo's test does not build with pkg-config"
(cd "$WORK" && UISVR_TEST_OUTPUT=$WORK "$e/demo-test" >"$WORK/demo-test.log" 2>&1) ||
  fail "the demo's test, built with pkg-config: $(tail -20 "$WORK/demo-test.log")"
echo "app check: examples/ with pkg-config (uisvr-client, uisvr-testkit): built, its test passed"
make -s -C "$WORK/template" check CXXFLAGS="-O2 $STRICT" >"$WORK/template-make.log" 2>&1 ||
  fail "the template with make and pkg-config: $(tail -20 "$WORK/template-make.log")"
echo "app check: template/ with make and pkg-config: built, its test passed"

# CMake: each folder a project of its own.
for app in examples template; do
  cmake -S "$WORK/$app" -B "$WORK/$app-build" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_CXX_FLAGS="$STRICT" >"$WORK/$app-cmake.log" 2>&1 &&
    cmake --build "$WORK/$app-build" -j "$JOBS" >>"$WORK/$app-cmake.log" 2>&1 ||
    fail "$app/ does not build with CMake: $(tail -20 "$WORK/$app-cmake.log")"
  ctest --test-dir "$WORK/$app-build" -j "$JOBS" --timeout 120 --output-on-failure >>"$WORK/$app-cmake.log" 2>&1 ||
    fail "$app/'s tests with CMake: $(tail -30 "$WORK/$app-cmake.log")"
  echo "app check: $app/ with CMake: built, $(grep -c 'Test *#' "$WORK/$app-cmake.log") tests passed"
done

# A new golden picture goes into the sources, whatever folder ctest runs in.
t=$WORK/template
rm "$t/golden/about.png"
UISVR_TESTKIT_UPDATE=1 ctest --test-dir "$WORK/template-build" --timeout 120 >"$WORK/template-update.log" 2>&1 ||
  fail "the template's test with UISVR_TESTKIT_UPDATE=1: $(tail -20 "$WORK/template-update.log")"
cmp -s "$t/golden/about.png" "$SRC/template/golden/about.png" ||
  fail "UISVR_TESTKIT_UPDATE=1 did not write golden/about.png into the template's sources"
[ -z "$(find "$WORK/template-build" -name 'about.png')" ] || fail "UISVR_TESTKIT_UPDATE=1 wrote into the build folder"
echo "app check: UISVR_TESTKIT_UPDATE=1 wrote golden/about.png into the sources"
