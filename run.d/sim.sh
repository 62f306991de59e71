# The simulator: ./run sim, and its page in a real browser for ./run test.

EXTRA_HELP+="  sim [uisvr-sim options]
                   build and start the simulator with the demo application:
                   the terminal's panel and keypad in a web page on
                   http://127.0.0.1:8160/ (build/sim/uisvr-sim --help)
  test-browser     the simulator's page in headless Chromium (part of test)
"

# ./run sim [options]: the options go to uisvr-sim (--port, --dir, --phone,
# --clock-speed, --verbose for the server's output in the terminal too).
# Only what the simulator runs is built, so that a first ./run sim does not
# wait for the test suite.
cmd_sim() {
  ensure_packages libcpp-httplib-dev
  configure build
  cmake --build build -j "$JOBS" --target uisvr-sim uisvr uisvr-demo
  exec build/sim/uisvr-sim --quiet --demo build/examples/uisvr-demo "$@"
}

# The browser test: Debian's Chromium driven by Playwright (playwright-core
# from npm, pinned by tests/browser/package-lock.json to a version that the
# Node.js of every supported release runs; never a downloaded browser).
sim_browser_test() {
  ensure_packages chromium
  command -v node >/dev/null || ensure_packages nodejs
  command -v npm >/dev/null || ensure_packages npm
  configure_build build
  local dir="$ROOT/tests/browser"
  browser_check_node "$dir"
  if [ ! -f "$dir/node_modules/playwright-core/package.json" ] ||
     [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    log "npm ci in tests/browser"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
  UISVR_BUILD="$ROOT/build" node --test "$dir/"
}

# Fails with one clear line when this machine's Node.js is older than what
# the pinned playwright-core declares it needs (its "engines" in the
# lockfile), instead of a stack of test output.
browser_check_node() {
  local need have
  need=$(node -e '
    const lock = require(process.argv[1] + "/package-lock.json");
    const e = lock.packages["node_modules/playwright-core"];
    const m = /(\d+)/.exec((e.engines || {}).node || "");
    console.log(`${m ? m[1] : 0} ${e.version}`);' "$1") ||
    die "cannot read tests/browser/package-lock.json"
  have=$(node -p 'process.versions.node')
  [ "${have%%.*}" -ge "${need%% *}" ] ||
    die "the browser test needs Node.js >= ${need%% *} (playwright-core ${need#* }); this machine has $have"
}
TEST_EXTRAS+=(sim_browser_test)
TEST_TITLES[sim_browser_test]="the simulator's page in headless Chromium"

cmd_test_browser() { sim_browser_test; }

# The README's picture of the simulator's page, taken by the browser test.
sim_picture() {
  UISVR_SIM_PICTURE="$ROOT/docs/pictures/simulator.png" sim_browser_test
}
