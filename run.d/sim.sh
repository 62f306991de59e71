# The simulator: ./run sim, and its page in a real browser for ./run test.

EXTRA_HELP+="  sim [uisvr-sim options]
                   build and start the simulator with the demo application:
                   the terminal's panel and keypad in a web page on
                   http://127.0.0.1:8160/ (build/sim/uisvr-sim --help)
  test-browser     the simulator's page in headless Chromium (part of test)
"

# ./run sim [options]: the options go to uisvr-sim (--port, --dir, --phone,
# --clock-speed, --verbose for the server's output in the terminal too).
cmd_sim() {
  ensure_packages libcpp-httplib-dev
  configure_build build
  exec build/sim/uisvr-sim --quiet --demo build/examples/uisvr-demo "$@"
}

# The browser test: Debian's Chromium driven by Playwright (playwright-core
# from npm, installed into tests/browser/; never a downloaded browser).
sim_browser_test() {
  ensure_packages chromium
  command -v node >/dev/null || ensure_packages nodejs
  command -v npm >/dev/null || ensure_packages npm
  configure_build build
  local dir="$ROOT/tests/browser"
  if [ ! -f "$dir/node_modules/playwright-core/package.json" ] ||
     [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    log "npm ci in tests/browser"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
  UISVR_BUILD="$ROOT/build" node --test "$dir/"
}
TEST_EXTRAS+=(sim_browser_test)

cmd_test_browser() { sim_browser_test; }
