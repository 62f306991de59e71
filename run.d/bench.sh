# Instruction counts of the screen paths under valgrind's callgrind.

EXTRA_HELP+="  bench-instructions [RUNS]
                   instructions per run of each measured path (the worked
                   example's refresh, a key press on it, a full text screen,
                   a menu, the volume box, a client's 'T' command) beside its
                   floor, the same frame made by the least work; every run's
                   frame checked against a golden frame or the floor's; and
                   the frame's copy and write alone; counted by callgrind
                   (default 100 runs each)
"

# Instructions per call of function $2 in callgrind's output file $1.
callgrind_per_call() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null | awk -v fn="$2" '
    index($0, fn "()") && !done { gsub(",", "", $1); print $1; done = 1 }'
}

cmd_bench_instructions() {
  local runs=${1:-100}
  ensure_packages valgrind
  configure_build build
  local driver=build/bench/uisvr_bench_instructions out
  out=$(mktemp -d)
  if ! valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" \
      "$driver" "$runs" >/dev/null 2>"$out/err"; then
    grep '^bench-instructions:' "$out/err" >&2 || tail -5 "$out/err" >&2
    rm -rf "$out"
    return 1
  fi
  # Each path: its name, its function, its floor's function (the driver's
  # table; the frame's copy has no path, "-").
  local rows="" name fn floor
  while read -r name fn floor; do
    [ "$fn" = - ] && rows+="$name $(callgrind_per_call "$out/cg.out" "bench::$floor")"$'\n'
  done < <("$driver" --list)
  while read -r name fn floor; do
    [ "$fn" = - ] || rows+="floor-$name $(callgrind_per_call "$out/cg.out" "bench::$floor")"$'\n'
  done < <("$driver" --list)
  while read -r name fn floor; do
    [ "$fn" = - ] || rows+="$name $(callgrind_per_call "$out/cg.out" "bench::$fn") $(callgrind_per_call "$out/cg.out" "bench::$floor")"$'\n'
  done < <("$driver" --list)
  rm -rf "$out"
  awk -v runs="$runs" 'BEGIN { printf "%-30s %14s %10s %7s\n", "NAME", "INSTRUCTIONS", "FLOOR", "RATIO" }
    NF == 2 { printf "%-30s %14d\n", $1, $2 / runs }
    NF == 3 { printf "%-30s %14d %10d %7.2f\n", $1, $2 / runs, $3 / runs, $2 / $3 }' <<<"$rows"
}

EXTRA_HELP+="  bench-descriptors [CLIENTS]
                   the server under ulimit -n 64 with CLIENTS clients (default
                   200): its CPU and log growth over 10 s, then whether a new
                   client is served once the others left
"

cmd_bench_descriptors() {
  local clients=${1:-200}
  configure build >/dev/null
  cmake --build build -j "$JOBS" --target uisvr uictl uisvr-devroot >/dev/null
  local tmp
  tmp=$(mktemp -d)
  build/sim/uisvr-devroot --dir "$tmp/root" >"$tmp/devroot.log" 2>&1 &
  local devroot=$!
  local sock=$tmp/root/tmp/uisvr.0
  until grep -q '^device root:' "$tmp/devroot.log"; do sleep 0.1; done
  (ulimit -n 64; exec env UISVR_ROOT="$tmp/root" build/server/uisvr >"$tmp/server.log" 2>&1) &
  local server=$!
  until build/client/uictl --socket "$sock" text start >/dev/null 2>&1; do sleep 0.1; done
  local pids=() i
  for ((i = 1; i <= clients; i++)); do
    build/client/uictl --socket "$sock" text "client $i" --then-events --timeout 60000 >/dev/null 2>&1 &
    pids+=($!)
  done
  sleep 2
  local cpu0 cpu1 log0 log1 t0 t1
  cpu0=$(awk '{print $14 + $15}' "/proc/$server/stat"); log0=$(stat -c %s "$tmp/server.log"); t0=$(date +%s.%N)
  sleep 10
  cpu1=$(awk '{print $14 + $15}' "/proc/$server/stat"); log1=$(stat -c %s "$tmp/server.log"); t1=$(date +%s.%N)
  local connected=0 p
  for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && connected=$((connected + 1)); done
  awk -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" -v hz="$(getconf CLK_TCK)" -v l0="$log0" -v l1="$log1" \
      -v n="$clients" -v k="$connected" 'BEGIN {
    printf "%d clients, ulimit -n 64: %d served, the rest refused\n", n, k
    printf "server CPU %.1f %% over %.1f s; log %d bytes/min\n", 100 * (c1 - c0) / hz / (t1 - t0), t1 - t0, (l1 - l0) * 60 / (t1 - t0) }'
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  if build/client/uictl --socket "$sock" text "after" >/dev/null 2>&1; then
    echo "a new client is served once the others left"
  else
    echo "a new client is NOT served once the others left"
  fi
  grep -E "refusing|serving new clients" "$tmp/server.log" | sed 's/^/log: /'
  kill "$server" "$devroot" 2>/dev/null || true
  wait "$server" "$devroot" 2>/dev/null || true
  rm -rf "$tmp"
}
