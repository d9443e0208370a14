#!/usr/bin/env bash
# The forwarding instance's wall time against a bare C++ program that only returns 0 (and, for
# scale, one that also loads the C++ runtime), as medians of many runs in one go, in a private
# network namespace. Usage: forward_bench.sh [BUILD] [RUNS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
RUNS=${2:-300}
if [ "${QUILLAVEN_BENCH_ISOLATED:-}" != 1 ]; then
  exec unshare --net --fork -- env QUILLAVEN_BENCH_ISOLATED=1 bash -c \
    'ip link set lo up && exec bash "$0" "$1" "$2"' "$0" "$BUILD" "$RUNS"
fi
WORK=$(mktemp -d /tmp/quillaven-bench.XXXXXX)
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; wait; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/app" "$WORK/runtime" "$WORK/received" "$WORK/tickets"
chmod 700 "$WORK/runtime"
cp "$BUILD"/quillaven "$BUILD"/lib*.so "$WORK/app/"
export XDG_RUNTIME_DIR=$WORK/runtime HOME=$WORK QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/none
unset PRINTER LPDEST CUPS_SERVER DISPLAY WAYLAND_DISPLAY

# A real ticket per run, so every forwarded start adds a panel and none makes an error box.
for i in $(seq 0 $((RUNS - 1))); do
  printf 'data' >"$WORK/tickets/t$i.prn"
  printf 'file=%s\nname=Bench %d\nprinter=none\n' "$WORK/tickets/t$i.prn" "$i" \
    >"$WORK/tickets/t$i.prn.job"
done

"$WORK/app/quillaven" >/dev/null 2>&1 &
PIDS+=($!)
listening() { ss -ltnH 'sport = :37051' | grep -q .; }
for _ in $(seq 100); do listening && break; sleep 0.05; done
if ! listening; then  # a running instance without its own listener: a stand-in takes the text
  /usr/bin/python3 "$HERE/../tests/system/listener.py" "$WORK/received" &
  PIDS+=($!)
  for _ in $(seq 100); do listening && break; sleep 0.05; done
fi

read -r bare_median bare_min bare_failed < <("$BUILD/bench/spawn_median" "$RUNS" "$BUILD/bench/bare_program")
read -r runtime_median runtime_min _ < <("$BUILD/bench/spawn_median" "$RUNS" "$BUILD/bench/runtime_program")
read -r fwd_median fwd_min fwd_failed < <("$BUILD/bench/spawn_median" "$RUNS" "$WORK/app/quillaven" "$WORK/tickets/t{}.prn.job")
printf 'forwarding instance: median %d us (min %d us, %d failed) over %d runs\n' "$fwd_median" "$fwd_min" "$fwd_failed" "$RUNS"
printf 'bare C++ program:    median %d us (min %d us) over %d runs\n' "$bare_median" "$bare_min" "$RUNS"
printf 'C++ program loading the C++ runtime: median %d us (min %d us) over %d runs\n' "$runtime_median" "$runtime_min" "$RUNS"
awk -v a="$fwd_median" -v b="$bare_median" 'BEGIN { printf "ratio: %.2fx (goal: at most 3x)\n", a / b }'
awk -v a="$fwd_median" -v b="$runtime_median" 'BEGIN { printf "against the program loading the C++ runtime: %.2fx\n", a / b }'
