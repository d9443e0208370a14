#!/usr/bin/env bash
# Start-up time and memory of the running instance with 100, 1,000 and 10,000 tickets waiting in
# jobs/: from its start until the last ticket's file is locked, and its resident memory then,
# beside the same program with no tickets. Figures only. Usage: startup_bench.sh [BUILD] [COUNTS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
COUNTS=${2:-"0 100 1000 10000"}
if [ "${QUILLAVEN_BENCH_ISOLATED:-}" != 1 ]; then
  exec unshare --net --pid --mount-proc --fork -- env QUILLAVEN_BENCH_ISOLATED=1 bash -c \
    'ip link set lo up && bash "$0" "$1" "$2"' "$0" "$BUILD" "$COUNTS"
fi
WORK=$(mktemp -d /tmp/quillaven-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/none
export XDG_RUNTIME_DIR=$WORK/runtime HOME=$WORK/home CUPS_SERVER=$WORK/no-scheduler
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"

printf '%-8s %12s %14s\n' tickets "start-up" "resident memory"
for count in $COUNTS; do
  app=$WORK/app-$count
  mkdir -p "$app/jobs"
  cp "$BUILD"/quillaven "$BUILD"/lib*.so "$app/"
  for i in $(seq -w 1 "$count"); do
    printf 'label %s' "$i" >"$app/jobs/$i.prn"
    printf 'file=%s\nname=Label %s\nprinter=bench\ncopies=1\n' "$app/jobs/$i.prn" "$i" >"$app/jobs/$i.prn.job"
  done
  # The last line start-up writes: the last ticket's lock, or with none the printer report.
  last_line="Lock file successfully: $(printf '%s.prn.job' "$(seq -w 1 "$count" | tail -1)")"
  [ "$count" -eq 0 ] && last_line="EnumPrinters failed: 1282"
  start=$(date +%s%N)
  "$app/quillaven" >/dev/null 2>&1 &
  pid=$!
  until log=$(ls "$app"/log/*.log 2>/dev/null) && tail -c 300 "$log" | tr -d '\r' | grep -qxF "$last_line"; do
    sleep 0.005
  done
  elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  printf '%-8s %9d ms %11.1f MiB\n' "$count" "$elapsed_ms" "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')"
  kill -TERM "$pid"
  wait "$pid" || true
  rm -rf "$app"
done
