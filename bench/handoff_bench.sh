#!/usr/bin/env bash
# Hand-off latency: from starting a forwarding instance to its "Add Job: " line in the running
# instance's run log, over many runs one after the other, each with a ticket of its own; beside it
# the forwarding instance's wall time in the same runs and a bare C++ program's. Runs in a private
# network namespace. Prints figures; asserts nothing. Usage: handoff_bench.sh [BUILD] [RUNS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
RUNS=${2:-300}
if [ "${QUILLAVEN_BENCH_ISOLATED:-}" != 1 ]; then
  exec unshare --net --fork -- env QUILLAVEN_BENCH_ISOLATED=1 bash -c \
    'ip link set lo up && exec bash "$0" "$1" "$2"' "$0" "$BUILD" "$RUNS"
fi
WORK=$(mktemp -d /tmp/quillaven-bench.XXXXXX)
RUNNING=
trap '[ -n "$RUNNING" ] && kill "$RUNNING" 2>/dev/null; wait; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/app" "$WORK/runtime" "$WORK/tickets"
chmod 700 "$WORK/runtime"
cp "$BUILD"/quillaven "$BUILD"/lib*.so "$WORK/app/"
export XDG_RUNTIME_DIR=$WORK/runtime HOME=$WORK QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/none
unset PRINTER LPDEST CUPS_SERVER DISPLAY WAYLAND_DISPLAY

# A ticket per run and warm-up run, so every hand-off adds a panel and none fails.
tickets=()
for i in $(seq $((RUNS + 10))); do
  printf 'data' >"$WORK/tickets/t$i.prn"
  printf 'file=%s\nname=Bench %d\nprinter=none\n' "$WORK/tickets/t$i.prn" "$i" \
    >"$WORK/tickets/t$i.prn.job"
  tickets+=("$WORK/tickets/t$i.prn.job")
done

"$WORK/app/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
listening() { ss -ltnH 'sport = :37051' | grep -q .; }
for _ in $(seq 200); do listening && break; sleep 0.05; done
listening || { echo "the running instance never listened" >&2; exit 1; }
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
