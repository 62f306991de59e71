# Fuzzing with libFuzzer: the targets of fuzz/, built with clang into
# build-fuzz/ (UISVR_FUZZ=ON: AddressSanitizer, UndefinedBehaviorSanitizer
# and the fuzzer's coverage).

EXTRA_HELP+="  fuzz [SECONDS] [WORKERS]
                   build the libFuzzer targets (clang, build-fuzz/) and run
                   each for SECONDS (default 60) with WORKERS processes
                   (default 1); findings go to build-fuzz/findings/TARGET/
"

FUZZ_TARGETS=(connection markup menu picture registry keymap framebuffer)
FUZZ_DIR=build-fuzz
# A finding of UBSan comes with its stack, like those of ASan.
FUZZ_ENV=(UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

# The libFuzzer runtime of the clang in use.
fuzz_runtime() {
  printf '%s/lib/linux/libclang_rt.fuzzer-%s.a' "$(clang++ -print-resource-dir)" "$(uname -m)"
}

# clang and the libFuzzer runtime: Debian 12 ships the runtime in
# libclang-rt-N-dev, older releases in libclang-common-N-dev.
fuzz_ensure_tools() {
  ensure_packages "${BUILD_PACKAGES[@]}" clang
  [ -f "$(fuzz_runtime)" ] && return 0
  local major
  major=$(clang++ -dumpversion | cut -d. -f1)
  (ensure_packages "libclang-rt-$major-dev") || ensure_packages "libclang-common-$major-dev"
  [ -f "$(fuzz_runtime)" ] || die "no libFuzzer runtime for clang $major ($(fuzz_runtime))"
}

fuzz_build() {
  fuzz_ensure_tools
  if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$FUZZ_DIR" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DUISVR_FUZZ=ON -DUISVR_TESTS=OFF -DUISVR_BENCH=OFF -DUISVR_WERROR=ON >/dev/null
  fi
  cmake --build "$FUZZ_DIR" --target uisvr_fuzz -j "$JOBS"
}

# fuzz_target TARGET SECONDS WORKERS: fuzzes TARGET from its seeds
# (fuzz/corpus/TARGET) and what earlier runs added (build-fuzz/corpus/TARGET)
# for SECONDS. Crashes, leaks, timeouts and running out of memory are written
# to build-fuzz/findings/TARGET/, emptied first. Prints one line of totals;
# fails when there is a finding.
fuzz_target() {
  local target=$1 seconds=$2 workers=$3
  local corpus=$FUZZ_DIR/corpus/$target findings=$FUZZ_DIR/findings/$target
  local log=$FUZZ_DIR/findings/$target.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  local args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=3
    -print_final_stats=1 -artifact_prefix="$findings/")
  [ "$workers" -gt 1 ] && args+=(-fork="$workers")
  local rc=0
  env "${FUZZ_ENV[@]}" "$FUZZ_DIR/fuzz/fuzz_$target" "${args[@]}" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || rc=$?
  # Totals: the final stats of a single process, the last status line of a
  # fork run.
  awk -v target="$target" '
    /^stat::number_of_executed_units:/ { runs = $2 }
    /^stat::average_exec_per_sec:/ { rate = $2 }
    /^#[0-9]+: cov:/ { sub("#", "", $1); sub(":", "", $1); runs = $1; n = split($0, f, " ")
      for (i = 1; i < n; i++) { if (f[i] == "exec/s:" || f[i] == "exec/s") rate = f[i + 1] } }
    END { printf "    %-11s %12s runs %8s exec/s\n", target, runs == "" ? "?" : runs, rate == "" ? "?" : rate }
  ' "$log"
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    printf 'fuzz: %s found something (exit %d): %s, log %s\n' "$target" "$rc" "$findings" "$log" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 >&2 || true
    return 1
  fi
}

# fuzz_replay TARGET: runs the inputs of fuzz/regressions/TARGET/, each once;
# fails when one of them still crashes.
fuzz_replay() {
  local target=$1 files=()
  local f
  for f in "fuzz/regressions/$target"/*; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -eq 0 ] && return 0
  env "${FUZZ_ENV[@]}" "$FUZZ_DIR/fuzz/fuzz_$target" -close_fd_mask=3 "${files[@]}" >"$FUZZ_DIR/findings/$target.replay.log" 2>&1 || {
    printf 'fuzz: a regression input of %s crashes again, log %s\n' "$target" "$FUZZ_DIR/findings/$target.replay.log" >&2
    return 1
  }
  printf '    %-11s %12d regression inputs pass\n' "$target" "${#files[@]}"
}

cmd_fuzz() {
  local seconds=${1:-60} workers=${2:-1} failed=() target
  fuzz_build
  mkdir -p "$FUZZ_DIR/findings"
  for target in "${FUZZ_TARGETS[@]}"; do
    log "fuzz $target for ${seconds}s with $workers worker(s)"
    fuzz_replay "$target" || failed+=("$target")
    fuzz_target "$target" "$seconds" "$workers" || failed+=("$target")
  done
  [ ${#failed[@]} -eq 0 ] || die "fuzzing found something in: ${failed[*]}"
}

# The short run of ./run test: the regression inputs, then ten seconds of
# each target from its seeds, so that every target keeps building and running.
fuzz_ci() {
  cmd_fuzz 10 1
}
TEST_EXTRAS+=(fuzz_ci)
