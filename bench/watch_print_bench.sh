#!/usr/bin/env bash
# Unattended printing: from a ticket renamed into the watched jobs folder until CUPS has taken its
# document, with "Watch the jobs folder" and "Print new jobs at once" set, job after job (each on
# an idle station); beside it `lp -o raw` submitting the same file in the same run, timed to the
# same moment. Prints figures; asserts nothing. Needs root (private cupsd and namespaces).
# Usage: watch_print_bench.sh [BUILD] [RUNS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
RUNS=${2:-200}
source "$HERE/lib.sh"
bench_isolate "$0" "$BUILD" "$RUNS"
bench_work
source "$HERE/../tests/system/cupsd.sh"
trap 'if [ -n "$RUNNING" ]; then kill "$RUNNING" 2>/dev/null; wait "$RUNNING"; fi; cupsd_cleanup; rm -rf "$WORK"' EXIT
cupsd_start
cat >"$CUPSD_DIR/lib/backend/discard" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct discard "Unknown" "Benchmark discard"'; exit 0; }
if [ -n "$6" ]; then cat "$6"; else cat; fi >/dev/null
BACKEND
chmod 0700 "$CUPSD_DIR/lib/backend/discard"
lpadmin -p bench -E -v discard:/dev/null -m raw 2>/dev/null

bench_program "$WORK/app"
mkdir -p "$WORK/app/jobs"
printf 'WatchJobs=true\nAutoPrint=true\n' >"$WORK/app/quillaven.cfg"
bench_start_running
read -r watch_median watch_p90 lp_median lp_p90 failed < <(
  "$BUILD/bench/watch_print_latency" "$RUNS" "$WORK/app/jobs" "$CUPSD_DIR/spool" bench)
printf 'ticket renamed in until CUPS has its document: median %d us, 90%% %d us\n' \
  "$watch_median" "$watch_p90"
printf 'lp -o raw until CUPS has its document:         median %d us, 90%% %d us\n' \
  "$lp_median" "$lp_p90"
awk -v a="$lp_median" -v b="$watch_median" 'BEGIN { printf "lp / watched (median): %.2fx faster\n", a / b }'
awk -v a="$lp_p90" -v b="$watch_p90" 'BEGIN { printf "lp / watched (90%%):    %.2fx faster\n", a / b }'
printf '%d jobs each way, %d waits gave up\n' "$RUNS" "$failed"
