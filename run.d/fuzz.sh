# Fuzzing with libFuzzer: the targets of fuzz/, built with clang into
# build-fuzz/ (UISVR_FUZZ=ON: AddressSanitizer, UndefinedBehaviorSanitizer
# and the fuzzer's coverage).

EXTRA_HELP+="  fuzz [SECONDS] [WORKERS]
                   build the libFuzzer targets (clang, build-fuzz/) and run
                   each for SECONDS (default 60) with WORKERS processes
                   (default 1); prints each target's runs, runs a second and
                   coverage; logs in build-fuzz/logs/, findings in
                   build-fuzz/findings/TARGET/
"

FUZZ_TARGETS=(connection markup menu key_redraw picture registry keymap framebuffer
  syscfg clock_socket client_packets uictl picture_tool sim_request recording)
FUZZ_DIR=build-fuzz
# A finding of UBSan comes with its stack, like those of ASan.
FUZZ_ENV=(UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
# The targets whose inputs are pictures: a full screen is 61494 bytes, far
# past libFuzzer's default length.
declare -A FUZZ_MAX_LEN=([picture]=65536 [picture_tool]=65536 [sim_request]=65536 [recording]=65536)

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

# fuzz_summary TARGET LOG: one line of the run's totals from its log: the
# runs, runs a second, the coverage (cov: edges, ft: features) and the corpus
# of the last status line (the final stats of a single process, the last
# status line of a fork run), and where the log is.
fuzz_summary() {
  awk -v target="$1" -v logfile="$2" '
    function field(name,   i) { for (i = 1; i < NF; i++) if ($i == name) return $(i + 1); return "" }
    /^stat::number_of_executed_units:/ { runs = $2 }
    /^stat::average_exec_per_sec:/ { rate = $2 }
    /^#[0-9]+:?[ \t].*cov: / {
      n = $1; gsub("[#:]", "", n); if (!final) runs = n
      cov = field("cov:"); ft = field("ft:"); corp = field("corp:")
      r = field("exec/s:"); if (r == "") r = field("exec/s"); if (r != "" && !final) rate = r
    }
    /^stat::/ { final = 1 }
    END { printf "    %-15s %11s runs %7s exec/s  cov: %-6s ft: %-7s corp: %-12s %s\n", target,
      runs == "" ? "?" : runs, rate == "" ? "?" : rate, cov == "" ? "?" : cov, ft == "" ? "?" : ft,
      corp == "" ? "?" : corp, logfile }
  ' "$2"
}

# fuzz_target TARGET SECONDS WORKERS LOGS: fuzzes TARGET from its seeds
# (fuzz/corpus/TARGET) and what earlier runs added (build-fuzz/corpus/TARGET)
# for SECONDS, its log in LOGS/TARGET.log. Crashes, leaks, timeouts and
# running out of memory are written to build-fuzz/findings/TARGET/, emptied
# first. Prints one line of totals; fails when there is a finding.
fuzz_target() {
  local target=$1 seconds=$2 workers=$3 logs=$4
  local corpus=$FUZZ_DIR/corpus/$target findings=$FUZZ_DIR/findings/$target
  local log=$logs/$target.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings" "$logs"
  local args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=3
    -print_final_stats=1 -artifact_prefix="$findings/")
  [ -n "${FUZZ_MAX_LEN[$target]:-}" ] && args+=(-max_len="${FUZZ_MAX_LEN[$target]}")
  [ "$workers" -gt 1 ] && args+=(-fork="$workers")
  local rc=0
  env "${FUZZ_ENV[@]}" "$FUZZ_DIR/fuzz/fuzz_$target" "${args[@]}" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || rc=$?
  fuzz_summary "$target" "$log"
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    printf 'fuzz: %s found something (exit %d): %s, log %s\n' "$target" "$rc" "$findings" "$log" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|fuzz check failed)' "$log" | head -5 >&2 || true
    return 1
  fi
}

# fuzz_replay TARGET LOGS: runs the inputs of fuzz/regressions/TARGET/, each
# once (a hang counts, after 10 s); fails when one of them still fails.
fuzz_replay() {
  local target=$1 logs=$2 files=()
  local f log=$2/$1.replay.log
  for f in "fuzz/regressions/$target"/*; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -eq 0 ] && return 0
  mkdir -p "$logs"
  env "${FUZZ_ENV[@]}" "$FUZZ_DIR/fuzz/fuzz_$target" -timeout=10 -close_fd_mask=3 "${files[@]}" >"$log" 2>&1 || {
    printf 'fuzz: a regression input of %s fails again, log %s\n' "$target" "$log" >&2
    return 1
  }
  printf '    %-15s %11d regression inputs pass\n' "$target" "${#files[@]}"
}

# fuzz_one TARGET SECONDS WORKERS LOGS: the regressions, then the run.
fuzz_one() {
  local rc=0
  fuzz_replay "$1" "$4" || rc=1
  fuzz_target "$@" || rc=1
  return $rc
}

# fuzz_all SECONDS WORKERS LOGS PARALLEL: every target, PARALLEL of them at
# once; their lines are printed in the order of FUZZ_TARGETS as they end.
fuzz_all() {
  local seconds=$1 workers=$2 logs=$3 parallel=$4 target k
  fuzz_build
  mkdir -p "$FUZZ_DIR/findings" "$logs"
  log "fuzz ${#FUZZ_TARGETS[@]} targets for ${seconds}s each with $workers worker(s), $parallel at once"
  FUZZ_PIDS=() FUZZ_OUTS=() FUZZ_FAILED=() FUZZ_SHOWN=0
  for k in "${!FUZZ_TARGETS[@]}"; do
    target=${FUZZ_TARGETS[$k]}
    FUZZ_OUTS[$k]=$logs/$target.summary
    fuzz_one "$target" "$seconds" "$workers" "$logs" >"${FUZZ_OUTS[$k]}" 2>&1 &
    FUZZ_PIDS[$k]=$!
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    fuzz_show false
  done
  fuzz_show true
  printf 'fuzz: %d passed, %d failed\n' $((${#FUZZ_TARGETS[@]} - ${#FUZZ_FAILED[@]})) ${#FUZZ_FAILED[@]}
  [ ${#FUZZ_FAILED[@]} -eq 0 ] || die "fuzzing found something in: ${FUZZ_FAILED[*]}"
}

# fuzz_show ALL: prints the lines of the targets that have ended, in order,
# up to the first still running (ALL: waits for every one).
fuzz_show() {
  local k
  while [ "$FUZZ_SHOWN" -lt ${#FUZZ_PIDS[@]} ]; do
    k=$FUZZ_SHOWN
    if ! $1 && kill -0 "${FUZZ_PIDS[$k]}" 2>/dev/null; then return 0; fi
    wait "${FUZZ_PIDS[$k]}" || FUZZ_FAILED+=("${FUZZ_TARGETS[$k]}")
    cat "${FUZZ_OUTS[$k]}"
    FUZZ_SHOWN=$((k + 1))
  done
}

cmd_fuzz() {
  fuzz_all "${1:-60}" "${2:-1}" "$FUZZ_DIR/logs" 1
}

# The short run of ./run test: the regression inputs, then ten seconds of
# each target from its seeds, four targets at once, so that every target
# keeps building and running; its logs apart from those of ./run fuzz.
fuzz_ci() {
  fuzz_all 10 1 "$FUZZ_DIR/logs-ci" 4
}
TEST_EXTRAS+=(fuzz_ci)
TEST_TITLES[fuzz_ci]="fuzz: regression inputs, 10 s of each target"
