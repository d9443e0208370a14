#!/usr/bin/env bash
# The kill rounds of the Windows program end to end: quillaven.exe with "Watch the jobs folder"
# and "Print new jobs at once", killed (kill -9 of its Wine process, then the prefix's wineserver
# ended) at a random moment 0.2 to 3 s into each round while it prints watched jobs of two copies
# each, and started again each time. None is printed twice and none is lost: every job prints
# exactly its two copies, except one whose copy was being sent as the kill came. The spooler keeps
# no document that has left its queue, so whether that copy printed cannot be told: the job is
# printed no more on its own, stays listed with its files and says so, and waits for a person.
# QUILLAVEN_KILL_SEED repeats a run's random moments; QUILLAVEN_KILL_JOBS sets how many jobs (60
# unless set), QUILLAVEN_KILL_ROUNDS how many rounds (6 unless set).
source "$(dirname "$0")/lib.sh"

JOB_COUNT=${QUILLAVEN_KILL_JOBS:-60}
ROUNDS=${QUILLAVEN_KILL_ROUNDS:-6}
COPIES=2
SEED=${QUILLAVEN_KILL_SEED:-$(date +%s)}
RANDOM=$SEED
echo "random seed $SEED, $JOB_COUNT jobs of $COPIES copies, $ROUNDS rounds"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
JOBS=$APP/jobs
mkdir -p "$JOBS"
printf 'WatchJobs=true\r\nAutoPrint=true\r\n' >"$APP/quillaven.cfg"

# Each job renamed into the watched folder, its data first, so it is taken only once complete.
drop_jobs() {
  local n
  for n in $(seq 1 "$JOB_COUNT"); do
    head -c $((500 + n)) /dev/urandom >"$JOBS/.k$n.tmp"
    printf 'file=%s\r\nname=k%s\r\nprinter=cap\r\ncopies=%s\r\n' "$(winpath "$JOBS/k$n.prn")" "$n" \
      "$COPIES" >"$JOBS/.k$n.job.tmp"
    mv "$JOBS/.k$n.tmp" "$JOBS/k$n.prn"
    mv "$JOBS/.k$n.job.tmp" "$JOBS/k$n.prn.job"
  done
}
# The title of each captured document, one a line.
titles() {
  local file
  for file in "$CUPSD_DIR"/out/cap/*.title; do
    [ -e "$file" ] && sed 's/ *$//' "$file" && echo
  done
}
# "COUNT NAME" for each job printed at all.
counts() { titles | grep . | sort | uniq -c; }
# The jobs a start found a copy of unknown fate of, one name a line: left to a person.
unknown_fate() {
  run_log | tr -d '\r' | { grep -F "The print service on the earlier copies of " || true; } |
    { grep -F "not known to it any more" || true; } |
    sed -n 's/.*\\\(k[0-9]*\)\.prn: .*/\1/p' | sort -u
}
# Every job printed its copies, or is left to a person.
all_settled() {
  local printed unknown
  printed=$(counts | awk -v c="$COPIES" '$1 >= c {print $2}')
  unknown=$(unknown_fate)
  [ "$(printf '%s\n%s\n' "$printed" "$unknown" | grep . | sort -u | wc -l)" -ge "$JOB_COUNT" ]
}
# The queue holds nothing that will still print: only documents their killed sender never ended
# (size 0), which never print.
queue_settled() { ! lpstat -o cap 2>/dev/null | awk '$3 != 0 {found = 1} END {exit !found}'; }
# kill_program: kill -9 of the Wine process, then the prefix's wineserver ended, waited for.
kill_program() {
  kill -KILL "$PROGRAM" 2>/dev/null || true
  wait "$PROGRAM" 2>/dev/null || true
  PROGRAM=""
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
}

start_program
drop_jobs &
DROPPER=$!
CHILDREN+=("$DROPPER")
for round in $(seq 1 "$ROUNDS"); do
  # 0.2 to 3 s, in steps of 10 ms: the random moment of this round's kill.
  delay=$((20 + RANDOM % 281))
  sleep "$((delay / 100)).$(printf '%02d' $((delay % 100)))"
  kill_program
  echo "round $round: killed after $((delay * 10)) ms, $(titles | grep -c . || true) documents so far"
  [ "$round" -eq 1 ] && wait "$DROPPER"
  start_program
done
check "every job printed its copies, or is left to a person, after the last round" \
  wait_until 240 all_settled
check "the queue settles" wait_for queue_settled
drive close "$MAIN" >/dev/null
check "the last run ends with status 0" program_ended_with 0

counts >"$WORK/counts"
unknown_fate >"$WORK/unknown"
check "none printed more than its $COPIES copies" \
  bash -c '! awk -v c="$2" "\$1 > c" "$1" | grep .' _ "$WORK/counts" "$COPIES"
# A job short of its copies is one left to a person, its ticket still in the jobs folder.
short_and_unaccounted() {
  local n name count
  for n in $(seq 1 "$JOB_COUNT"); do
    name=k$n
    count=$(awk -v n="$name" '$2 == n {print $1}' "$WORK/counts")
    if [ "${count:-0}" -ge "$COPIES" ]; then continue; fi
    if grep -qxF "$name" "$WORK/unknown" && [ -e "$JOBS/$name.prn.job" ]; then continue; fi
    echo "$name"
  done
}
check "every job short of its copies is left to a person, its files kept" \
  test -z "$(short_and_unaccounted)"
# What the run logs and the record say of each job that did not print exactly its copies.
for name in $( (awk -v c="$COPIES" '$1 != c {print $2}' "$WORK/counts"; cat "$WORK/unknown") | sort -u); do
  echo "  $name: $(awk -v n="$name" '$2 == n {print $1}' "$WORK/counts") documents" >&2
  run_log | tr -d '\r' | grep -F "\\$name.prn" | sed 's/^/    log: /' >&2
  grep -F "\\$name.prn" "$APP/history.rec" | cut -f2,4- | sed 's/^/    record: /' >&2
done
left=$(find "$JOBS" -name '*.job' | wc -l)
echo "documents: $(titles | grep -c . || true) for $JOB_COUNT jobs; tickets left listed: $left;" \
  "left to a person: $(wc -l <"$WORK/unknown")"
show_failure_context
finish
