# Instruction counts of the screen paths under valgrind's callgrind.

EXTRA_HELP+="  bench-instructions [RUNS]
                   instructions per run of the refresh, the key press and
                   their floor, counted by callgrind (default 100 runs each)
"

# Instructions per call of function $2 in callgrind's output file $1.
callgrind_per_call() {
  callgrind_annotate --inclusive=yes "$1" 2>/dev/null | awk -v fn="$2" '
    index($0, fn "()") && !done { gsub(",", "", $1); print $1; done = 1 }'
}

cmd_bench_instructions() {
  local runs=${1:-100}
  ensure_packages valgrind
  configure_build build
  local out
  out=$(mktemp -d)
  valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" \
    build/bench/uisvr_bench_instructions "$runs" >/dev/null 2>&1
  local floor refresh key
  floor=$(callgrind_per_call "$out/cg.out" "bench::floor_frame")
  refresh=$(callgrind_per_call "$out/cg.out" "bench::refresh_worked_example")
  key=$(callgrind_per_call "$out/cg.out" "bench::key_press")
  rm -rf "$out"
  awk -v runs="$runs" -v f="$floor" -v r="$refresh" -v k="$key" 'BEGIN {
    printf "%-24s %14s %8s\n", "path", "instructions", "ratio";
    printf "%-24s %14d %8s\n", "floor (convert + write)", f / runs, "1.00";
    printf "%-24s %14d %8.2f\n", "refresh, worked example", r / runs, r / f;
    printf "%-24s %14d %8.2f\n", "key press, input screen", k / runs, k / f;
  }'
}
