#!/usr/bin/env bash
# The forwarding instance's wall time against a bare C++ program that only returns 0 (and, for
# scale, one that also loads the C++ runtime), as medians of many runs in one go, in a private
# network namespace; and, where valgrind is installed, the instructions each runs in user space,
# a figure that a busy machine does not blur. Usage: forward_bench.sh [BUILD] [RUNS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
RUNS=${2:-300}
source "$HERE/lib.sh"
bench_isolate "$0" "$BUILD" "$RUNS"
bench_work
bench_program "$WORK/app"
bench_tickets "$RUNS"
bench_start_running

read -r bare_median bare_min bare_failed < <("$BUILD/bench/spawn_median" "$RUNS" "$BUILD/bench/bare_program")
read -r runtime_median runtime_min _ < <("$BUILD/bench/spawn_median" "$RUNS" "$BUILD/bench/runtime_program")
read -r fwd_median fwd_min fwd_failed < <("$BUILD/bench/spawn_median" "$RUNS" "$WORK/app/quillaven" "$WORK/tickets/t{}.prn.job")
printf 'forwarding instance: median %d us (min %d us, %d failed) over %d runs\n' "$fwd_median" "$fwd_min" "$fwd_failed" "$RUNS"
printf 'bare C++ program:    median %d us (min %d us) over %d runs\n' "$bare_median" "$bare_min" "$RUNS"
printf 'C++ program loading the C++ runtime: median %d us (min %d us) over %d runs\n' "$runtime_median" "$runtime_min" "$RUNS"
awk -v a="$fwd_median" -v b="$bare_median" 'BEGIN { printf "ratio: %.2fx (goal: at most 2x)\n", a / b }'
awk -v a="$fwd_median" -v b="$runtime_median" 'BEGIN { printf "against the program loading the C++ runtime: %.2fx\n", a / b }'

# Instructions in user space (the loader, the runtime's set-up, the program), from callgrind.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 |
    awk '/Collected/ { print $NF }'
}
if command -v valgrind >/dev/null; then
  bare_ins=$(instructions "$BUILD/bench/bare_program")
  fwd_ins=$(instructions "$WORK/app/quillaven" "$WORK/tickets/t0.prn.job")
  printf 'instructions in user space: forwarding instance %d, bare C++ program %d, ratio %.2fx\n' \
    "$fwd_ins" "$bare_ins" "$(awk -v a="$fwd_ins" -v b="$bare_ins" 'BEGIN { print a / b }')"
fi
