#!/usr/bin/env bash
# Start-up of the running instance with a large job record beside it, against the same start with
# none: from its start until the window stands with the jobs folder's jobs listed (the last
# ticket's "Lock file successfully: " line; the window shows right after, and every job listed
# has been looked up in the record by then), the median of STARTS starts each, alternating.
# Figures only. Usage: startup_record_bench.sh [BUILD] [ENTRIES] [STARTS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
ENTRIES=${2:-100000}
STARTS=${3:-9}
source "$HERE/lib.sh"
bench_isolate "$0" "$BUILD" "$ENTRIES" "$STARTS"
bench_work

TICKETS=10
app=$WORK/app
bench_program "$app"
"$BUILD/bench/record_bench" --write "$WORK/large.rec" "$ENTRIES"
last_line="Lock file successfully: $(printf '%02d.prn.job' "$TICKETS")"

# One start: with the record (1) or without (0). Prints its time in ms, or fails.
start_once() {
  rm -rf "$app/jobs" "$app/log" "$app/history.rec" "$app/printed"
  mkdir -p "$app/jobs"
  local i
  for i in $(seq -w 1 "$TICKETS"); do
    printf 'label %s' "$i" >"$app/jobs/$i.prn"
    printf 'file=%s\nname=Label %s\nprinter=bench\ncopies=1\n' "$app/jobs/$i.prn" "$i" \
      >"$app/jobs/$i.prn.job"
  done
  [ "$1" = 1 ] && cp "$WORK/large.rec" "$app/history.rec"
  sync
  : >"$WORK/stderr"
  local start seen
  start=$(date +%s%N)
  "$app/quillaven" >/dev/null 2>"$WORK/stderr" &
  RUNNING=$!
  if ! seen=$("$BUILD/bench/wait_log_line" "$app/log" "$last_line" "$WORK/stderr"); then
    echo "start-up failed: $(grep -m1 '^quillaven: ' "$WORK/stderr" || echo "no \"$last_line\" within 60 s")" >&2
    return 1
  fi
  kill -TERM "$RUNNING"
  wait "$RUNNING" || true
  RUNNING=
  echo $(((seen - start) / 1000000))
}

median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_once 0 >/dev/null  # the program's files in the page cache, as for every start after
without= with=
for _ in $(seq "$STARTS"); do
  without+=" $(start_once 0)"
  with+=" $(start_once 1)"
done
none_ms=$(echo $without | median)
large_ms=$(echo $with | median)
printf '%-28s %8s\n' "" "start-up"
printf '%-28s %5d ms   (%s)\n' "no record" "$none_ms" "${without# }"
printf '%-28s %5d ms   (%s)\n' "record of $ENTRIES jobs ($(du -m "$WORK/large.rec" | cut -f1) MiB)" \
  "$large_ms" "${with# }"
awk -v a="$large_ms" -v b="$none_ms" 'BEGIN { printf "ratio %.2fx (goal: at most 1.20x)\n", (b > 0 ? a / b : 0) }'
