#!/usr/bin/env bash
# The kill rounds: the real program with "Watch the jobs folder" and "Print new jobs at once",
# killed (SIGKILL) at a random moment 0.2 to 3 s into each of ten runs while it prints watched jobs
# of three copies each, and started again each time. Every job prints exactly its three copies:
# none lost, none printed twice. QUILLAVEN_KILL_SEED repeats a run's random moments;
# QUILLAVEN_KILL_JOBS sets how many jobs (100 unless set).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

JOB_COUNT=${QUILLAVEN_KILL_JOBS:-100}
ROUNDS=10
SEED=${QUILLAVEN_KILL_SEED:-$(date +%s)}
RANDOM=$SEED
echo "random seed $SEED, $JOB_COUNT jobs of 3 copies, $ROUNDS rounds"

cupsd_start
cupsd_add_queue cap
JOBS=$APP/jobs
mkdir -p "$JOBS"
printf 'WatchJobs=true\nAutoPrint=true\n' >"$APP/quillaven.cfg"

# Each job renamed into the watched folder, its data first, so it is taken only once complete.
drop_jobs() {
  local n
  for n in $(seq 1 "$JOB_COUNT"); do
    head -c $((500 + n)) /dev/urandom >"$JOBS/.k$n.tmp"
    printf 'file=%s\nname=k%s\nprinter=cap\ncopies=3\n' "$JOBS/k$n.prn" "$n" >"$JOBS/.k$n.job.tmp"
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
all_printed() {  # every job has at least its three documents
  [ "$(counts | awk '$1 >= 3' | wc -l)" -ge "$JOB_COUNT" ]
}
# The queue holds nothing that will still print: only documents their killed sender never
# ended (size 0), which never print.
queue_settled() { ! lpstat -o cap 2>/dev/null | awk '$3 != 0 {found = 1} END {exit !found}'; }

start_running
drop_jobs &
DROPPER=$!
CHILDREN+=("$DROPPER")
for round in $(seq 1 "$ROUNDS"); do
  # 0.2 to 3 s, in steps of 10 ms: the random moment of this round's kill.
  delay=$((20 + RANDOM % 281))
  sleep "$((delay / 100)).$(printf '%02d' $((delay % 100)))"
  kill -KILL "$RUNNING"
  wait "$RUNNING" 2>/dev/null || true
  echo "round $round: killed after $((delay * 10)) ms, $(titles | grep -c . || true) documents so far"
  [ "$round" -eq 1 ] && wait "$DROPPER"
  start_running
done
check "every job printed its copies after the last round" wait_long all_printed
check "the queue settles" wait_long queue_settled
check "the last run ends in order" stopped_with_0

counts >"$WORK/counts"
check "every one of the $JOB_COUNT jobs printed" test "$(wc -l <"$WORK/counts")" -eq "$JOB_COUNT"
check "none printed more than its three copies" bash -c '! awk "\$1 != 3" "$1" | grep .' _ \
  "$WORK/counts"
# What the run logs and the record say of each job that did not print exactly its copies.
for name in $(awk '$1 != 3 {print $2}' "$WORK/counts"); do
  echo "  $name: $(awk -v n="$name" '$2 == n {print $1}' "$WORK/counts") documents" >&2
  run_log | tr -d '\r' | grep -F "/$name.prn" | sed 's/^/    log: /' >&2
  grep -F "/$name.prn" "$APP/history.rec" | cut -f2,4- | sed 's/^/    record: /' >&2
done
left=$(find "$JOBS" -name '*.job' | wc -l)
echo "documents: $(titles | grep -c . || true) for $JOB_COUNT jobs; tickets left listed: $left"
finish
