#!/usr/bin/env bash
# The forwarding instance's wall time against a bare C++ program that only returns 0 (and, for
# scale, one that also loads the C++ runtime), as medians of many runs in one go, in a private
# network namespace. Usage: forward_bench.sh [BUILD] [RUNS]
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
awk -v a="$fwd_median" -v b="$bare_median" 'BEGIN { printf "ratio: %.2fx (goal: at most 3x)\n", a / b }'
awk -v a="$fwd_median" -v b="$runtime_median" 'BEGIN { printf "against the program loading the C++ runtime: %.2fx\n", a / b }'
