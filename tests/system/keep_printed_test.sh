#!/usr/bin/env bash
# Printed jobs kept, against the real program and a private CUPS scheduler: with KeepPrinted days
# and "Print new jobs at once", a printed job's two files move into printed/ (a second job of the
# same name beside the first, never over it), its ticket naming the moved data file, a run-log
# line for each; at the next start a kept job older than its days goes, with its lines, and
# KeepPrinted 0 keeps nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

cupsd_start
cupsd_add_queue cap
JOBS=$APP/jobs
KEPT=$APP/printed
mkdir -p "$JOBS"

lines() { run_log | tr -d '\r'; }
count_line() { lines | LC_ALL=C grep -cxF -- "$1" || true; }
is() { [ "$("${@:2}")" -eq "$1" ]; }
captured() { cupsd_captured cap | wc -l; }
# job NAME BYTES: the data file NAME holding BYTES and its ticket, the ticket written last.
job() {
  printf '%s' "$2" >"$JOBS/$1"
  printf 'file=%s\nname=%s\nprinter=cap\ncopies=1\n' "$JOBS/$1" "$2" >"$JOBS/$1.job"
}
moved() { echo "Delete file $1. Moved to $2."; }
gone() { [ ! -e "$1" ]; }
# holds FILE BYTES: FILE is there with BYTES, read each time it is asked.
holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }

printf 'AutoPrint=true\nKeepPrinted=3\n' >"$APP/quillaven.cfg"
start_running
job label.prn first-label
check "the first job is handed over" "$APP/quillaven" "$JOBS/label.prn.job"
check "it prints" wait_for is 1 captured
check "its ticket is moved into printed/" wait_for test -e "$KEPT/label.prn.job"
check "its data file too, whole" wait_for holds "$KEPT/label.prn" first-label
check "the kept ticket names the moved data file" grep -qxF "file=$KEPT/label.prn" "$KEPT/label.prn.job"
check "the rest of the ticket is the job's own" grep -qxF "name=first-label" "$KEPT/label.prn.job"
check "nothing of it stays in jobs/" test -z "$(ls -A "$JOBS")"
check "the ticket's move is logged" \
  wait_for is 1 count_line "$(moved "$JOBS/label.prn.job" "$KEPT/label.prn.job")"
check "the data file's move is logged" is 1 count_line "$(moved "$JOBS/label.prn" "$KEPT/label.prn")"

job label.prn second-label
check "a second job of the same name is handed over" "$APP/quillaven" "$JOBS/label.prn.job"
check "it prints" wait_for is 2 captured
check "it is kept beside the first, under a name of its own" \
  wait_for holds "$KEPT/label~2.prn" second-label
check "its kept ticket names its own data file" \
  grep -qxF "file=$KEPT/label~2.prn" "$KEPT/label~2.prn.job"
check "the first is untouched" holds "$KEPT/label.prn" first-label
check "the station ends with status 0" stopped_with_0
check "nothing printed more than once" is 2 captured

# The next start: the first kept job is past its days (its ticket's time is when it was kept).
touch -d '4 days ago' "$KEPT/label.prn.job"
start_running
check "the old kept ticket goes at the start" \
  wait_for is 1 count_line "Delete file $KEPT/label.prn.job. Successfully."
check "with its data file" is 1 count_line "Delete file $KEPT/label.prn. Successfully."
check "both are gone" gone "$KEPT/label.prn"
check "the newer kept job stays" test -e "$KEPT/label~2.prn" -a -e "$KEPT/label~2.prn.job"
check "nothing kept prints on its own" is 2 captured
check "the station ends with status 0" stopped_with_0

# KeepPrinted 0 (the default): nothing is kept, from before nor from now on.
printf 'AutoPrint=true\n' >"$APP/quillaven.cfg"
start_running
check "what was kept goes at the start" wait_for gone "$KEPT/label~2.prn"
job plain.prn plain
check "a job is handed over" "$APP/quillaven" "$JOBS/plain.prn.job"
check "it prints" wait_for is 3 captured
check "its files are deleted, as without keeping" wait_for gone "$JOBS/plain.prn.job"
check "and not kept" test -z "$(ls -A "$KEPT")"
check "the station ends with status 0" stopped_with_0
finish
