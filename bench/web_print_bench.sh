#!/usr/bin/env bash
# The endpoint for web pages: a 4 KiB label posted (a plain HTTP client keeping its connection)
# until CUPS has its document, beside `lp -o raw` and a ticket renamed into the watched folder in
# the same run; 1,000 labels from 8 clients at once, each checked printed once, beside 1,000
# renamed into the watched folder; the program's memory with 64 idle connections over its idle
# figure. Prints figures; asserts nothing. Needs root (private cupsd and namespaces).
# Usage: web_print_bench.sh [BUILD] [RUNS] [CROWD]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
RUNS=${2:-200}
CROWD=${3:-1000}
CLIENTS=8
IDLE=64
ORIGIN=https://bench.example
DRIVER=$BUILD/bench/web_print_bench
source "$HERE/lib.sh"
bench_isolate "$0" "$BUILD" "$RUNS" "$CROWD"
bench_work
source "$HERE/../tests/system/cupsd.sh"
HOLDER=
trap 'if [ -n "$HOLDER" ]; then kill "$HOLDER" 2>/dev/null; wait "$HOLDER"; fi
  if [ -n "$RUNNING" ]; then kill "$RUNNING" 2>/dev/null; wait "$RUNNING"; fi
  cupsd_cleanup; rm -rf "$WORK"' EXIT
cupsd_start
# A crowd of jobs is more than the scheduler keeps by default (500): no limit.
echo 'MaxJobs 0' >>"$CUPSD_DIR/cupsd.conf"
cupsd_stop
cupsd_launch
cat >"$CUPSD_DIR/lib/backend/discard" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct discard "Unknown" "Benchmark discard"'; exit 0; }
if [ -n "$6" ]; then cat "$6"; else cat; fi >/dev/null
BACKEND
chmod 0700 "$CUPSD_DIR/lib/backend/discard"
for way in watch web lp; do lpadmin -p "bench-$way" -E -v discard:/dev/null -m raw 2>/dev/null; done
for c in $(seq 0 $((CLIENTS - 1))); do cupsd_add_queue "cap$c"; done
OUT=$CUPSD_DIR/out

bench_program "$WORK/app"
mkdir -p "$WORK/app/jobs"
printf 'WatchJobs=true\nAutoPrint=true\nWebPrint=true\nWebOrigins=%s\n' "$ORIGIN" \
  >"$WORK/app/quillaven.cfg"
# start: the program, listening for web pages within 10 s.
start() {
  bench_start_running && bench_wait_listening 37052 "the program never listened for web pages"
}
stop() { kill "$RUNNING"; wait "$RUNNING" || true; RUNNING=; }
# memory: the program's resident and proportional set sizes in KiB.
memory() { awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print r, p }' "/proc/$RUNNING/smaps_rollup"; }
# taken COUNT: COUNT connections established to the endpoint, each with nothing left unread by it.
taken() {
  local _
  for _ in $(seq 200); do
    [ "$(ss -tnH state established 'sport = :37052' | awk '$1 == 0' | wc -l)" -eq "$1" ] && return 0
    sleep 0.05
  done
  echo "the endpoint did not take $1 connections" >&2
  return 1
}

# Memory first, on a fresh program: idle after one request on a connection of its own, then with
# the idle connections open, each after one request and its answer.
start
"$DRIVER" idle 1 "$ORIGIN" </dev/null >/dev/null
read -r idle_rss idle_pss < <(memory)
coproc HOLD { "$DRIVER" idle "$IDLE" "$ORIGIN"; }
HOLDER=$HOLD_PID
read -r ready <&"${HOLD[0]}" || ready=
if [ "$ready" = ready ] && taken "$IDLE"; then
  read -r held_rss held_pss < <(memory)
  open=$(ss -tnH state established 'sport = :37052' | wc -l)
else
  held_rss=0 held_pss=0 open=0
fi
exec {HOLD[1]}>&-
wait "$HOLDER" || true
HOLDER=
stop

start
read -r watch_median watch_p90 web_median web_p90 lp_median lp_p90 answer_median answer_p90 \
  failed < <("$DRIVER" latency "$RUNS" "$WORK/app/jobs" "$CUPSD_DIR/spool" bench "$ORIGIN")
LOG=$(ls -t "$WORK"/app/log/*.log | head -1)  # the log of this start
read -r web_accepted_us web_us web_taken web_refused < <("$DRIVER" crowd web "$CROWD" "$CLIENTS" \
  "$WORK/app/jobs" "$CUPSD_DIR/spool" cap "$ORIGIN" "$LOG")
read -r web_once web_more web_missing < <("$DRIVER" printed "$CROWD" "$OUT")
find "$OUT" -type f -delete
read -r watch_accepted_us watch_us watch_taken _ < <("$DRIVER" crowd watch "$CROWD" "$CLIENTS" \
  "$WORK/app/jobs" "$CUPSD_DIR/spool" cap "$ORIGIN" "$LOG")
read -r watch_once watch_more watch_missing < <("$DRIVER" printed "$CROWD" "$OUT")

printf 'a 4 KiB label until CUPS has its document, %d jobs each way in turn:\n' "$RUNS"
printf '  posted to the endpoint (kept connection)  median %6d us, 90%% %6d us\n' "$web_median" "$web_p90"
printf '    of which until its 201 answer           median %6d us, 90%% %6d us\n' "$answer_median" "$answer_p90"
printf '  ticket renamed into the watched folder    median %6d us, 90%% %6d us\n' "$watch_median" "$watch_p90"
printf '  lp -o raw                                 median %6d us, 90%% %6d us\n' "$lp_median" "$lp_p90"
awk -v lp="$lp_median" -v lp9="$lp_p90" -v w="$web_median" -v w9="$web_p90" \
  -v f="$watch_median" -v f9="$watch_p90" 'BEGIN {
  printf "  lp / endpoint:             median %.2fx, 90%% %.2fx faster   (goal: at least 3x)\n", lp / w, lp9 / w9
  printf "  endpoint / watched folder: median %.2fx, 90%% %.2fx         (goal: at most 1.5x)\n", w / f, w9 / f9 }'
printf '  %d waits gave up\n' "$failed"
printf '%d labels at once, each of %d clients (or every %dth ticket) on a printer of its own:\n' \
  "$CROWD" "$CLIENTS" "$CLIENTS"
rate() { awk -v n="$1" -v t="$2" 'BEGIN { if (n > 0 && t > 0) printf "%7.0f", n / (t / 1e6); else printf "      -" }'; }
printf '  taken (endpoint: all answered 201; watched folder: all listed):\n'
printf '    from %d clients to the endpoint   %s jobs/s\n' "$CLIENTS" "$(rate "$CROWD" "$web_accepted_us")"
printf '    renamed into the watched folder   %s jobs/s\n' "$(rate "$CROWD" "$watch_accepted_us")"
printf '  until CUPS has every document (each printer prints one job after another):\n'
printf '    from %d clients to the endpoint   %s jobs/s\n' "$CLIENTS" "$(rate "$web_taken" "$web_us")"
printf '    renamed into the watched folder   %s jobs/s\n' "$(rate "$watch_taken" "$watch_us")"
awk -v w="$web_us" -v f="$watch_us" 'BEGIN { printf "    endpoint / watched folder (jobs/s): %.2fx\n", f / w }'
printf '  endpoint: %d printed once, %d more than once, %d missing, %d refused\n' \
  "$web_once" "$web_more" "$web_missing" "$web_refused"
printf '  watched folder: %d printed once, %d more than once, %d missing\n' \
  "$watch_once" "$watch_more" "$watch_missing"
printf 'memory with %d idle connections (%d open when measured):\n' "$IDLE" "$open"
printf '  idle RSS %d KiB, PSS %d KiB; with them RSS %d KiB, PSS %d KiB\n' \
  "$idle_rss" "$idle_pss" "$held_rss" "$held_pss"
printf '  over idle: RSS +%d KiB, PSS +%d KiB   (goal: at most +2048 KiB)\n' \
  "$((held_rss - idle_rss))" "$((held_pss - idle_pss))"
