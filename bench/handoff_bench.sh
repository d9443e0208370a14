#!/usr/bin/env bash
# Hand-off latency: from starting a forwarding instance to its "Add Job: " line in the running
# instance's run log, over many runs one after the other, each with a ticket of its own; beside it
# the forwarding instance's wall time in the same runs and a bare C++ program's. Runs in a private
# network namespace. Prints figures; asserts nothing. Usage: handoff_bench.sh [BUILD] [RUNS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
RUNS=${2:-300}
source "$HERE/lib.sh"
bench_isolate "$0" "$BUILD" "$RUNS"
bench_work
bench_program "$WORK/app"
# A ticket per run and warm-up run.
bench_tickets $((RUNS + 10))
tickets=("$WORK"/tickets/t*.prn.job)
bench_start_running
LOG=$(ls "$WORK"/app/log/*.log)

read -r line_median line_p90 line_min exit_median exit_p90 exit_min failed < <(
  "$BUILD/bench/handoff_latency" "$RUNS" "$LOG" "$WORK/app/quillaven" "${tickets[@]}")
read -r bare_median bare_min _ < <("$BUILD/bench/spawn_median" "$RUNS" "$BUILD/bench/bare_program")

printf 'hand-off latency, start to "Add Job: " line: median %d us, 90%% %d us, min %d us\n' \
  "$line_median" "$line_p90" "$line_min"
printf 'forwarding instance wall time:              median %d us, 90%% %d us, min %d us\n' \
  "$exit_median" "$exit_p90" "$exit_min"
printf 'bare C++ program wall time:                 median %d us, min %d us\n' \
  "$bare_median" "$bare_min"
awk -v a="$exit_median" -v b="$bare_median" 'BEGIN { printf "forwarding / bare: %.2fx\n", a / b }'
printf '%d runs (after 10 warm-up runs), %d failed\n' "$RUNS" "$failed"
