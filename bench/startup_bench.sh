#!/usr/bin/env bash
# Start-up time and memory of the running instance with tickets waiting in jobs/: from its start
# until the last ticket's file is locked (the window shows right after; bench/wait_log_line.c
# watches the run log for that line), and its resident memory
# then, beside the same program with no tickets; then the time from a stop signal to its end,
# with every "Unlock file " line written. Beside each start-up its floor: the start with no
# tickets plus the run-log lines the tickets added, each an open, append and close by a minimal C
# program (bench/log_floor.c), and the ratio of the two. Figures only.
# Usage: startup_bench.sh [BUILD] [COUNTS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
COUNTS=${2:-"0 100 1000 10000"}
source "$HERE/lib.sh"
bench_isolate "$0" "$BUILD" "$COUNTS"
bench_work

# Each waiting job holds two open files: allow as many as a desktop session does by default
# (systemd's hard limit of 524,288) where this shell has fewer.
hard=$(ulimit -Hn)
if [ "$hard" != unlimited ] && [ "$hard" -lt 524288 ]; then ulimit -Hn 524288 2>/dev/null || true; fi
echo "open-file limit: $(ulimit -Hn)"
printf '%-8s %12s %10s %7s %16s %10s %14s\n' tickets "start-up" floor ratio "resident memory" \
  ending "unlock lines"
empty_ms= empty_lines=0
for count in $COUNTS; do
  app=$WORK/app-$count
  bench_program "$app"
  mkdir -p "$app/jobs"
  for i in $(seq -w 1 "$count"); do
    printf 'label %s' "$i" >"$app/jobs/$i.prn"
    printf 'file=%s\nname=Label %s\nprinter=bench\ncopies=1\n' "$app/jobs/$i.prn" "$i" >"$app/jobs/$i.prn.job"
  done
  # The last line start-up writes: the last ticket's lock, or with none the printer report.
  last_line="Lock file successfully: $(printf '%s.prn.job' "$(seq -w 1 "$count" | tail -1)")"
  [ "$count" -eq 0 ] && last_line="EnumPrinters failed: 1282"
  : >"$WORK/stderr"
  start=$(date +%s%N)
  "$app/quillaven" >/dev/null 2>"$WORK/stderr" &
  pid=$!
  if ! seen=$("$BUILD/bench/wait_log_line" "$app/log" "$last_line" "$WORK/stderr"); then
    # start-up failed (its box is open), or the line never came
    printf '%-8s start-up failed: %s\n' "$count" \
      "$(grep -m1 '^quillaven: ' "$WORK/stderr" || echo "no \"$last_line\" within 60 s")"
    kill -TERM "$pid"
    wait "$pid" || true
    rm -rf "$app"
    continue
  fi
  log=$(ls "$app"/log/*.log)
  elapsed_ms=$(( (seen - start) / 1000000 ))
  rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  start=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || true
  ending_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  unlocked=$(tr -d '\r' <"$log" | grep -c '^Unlock file ' || true)
  # The floor: the empty start (measured first, or now) and the lines up to the last lock.
  lines=$(tr -d '\r' <"$log" | grep -nxF "$last_line" | tail -1 | cut -d: -f1)
  if [ -z "$empty_ms" ]; then
    if [ "$count" -eq 0 ]; then empty_ms=$elapsed_ms; else empty_ms=0; fi
    empty_lines=$lines
  fi
  # The floor's lines go where the run log lies, so that each open walks the same path.
  floor_ms=$((empty_ms + $("$BUILD/bench/log_floor" "$app/log/floor.log" $((lines - empty_lines)))))
  printf '%-8s %9d ms %7d ms %6.2fx %13.1f MiB %7d ms %14d\n' "$count" "$elapsed_ms" "$floor_ms" \
    "$(awk -v a="$elapsed_ms" -v b="$floor_ms" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
    "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')" "$ending_ms" "$unlocked"
  rm -rf "$app"
done
