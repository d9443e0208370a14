#!/usr/bin/env bash
# Nothing printed twice on its own across restarts, by the real program with "Print new jobs at
# once" ticked and its job record: a job whose copy was left with a stopped queue is asked about
# at the next start, not printed again; a job printed whose files a read-only jobs folder kept is
# listed at the next start as printed, and ticking the watch again prints nothing more; a job
# whose printer aborted its copy is not printed on its own by any later start.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

cupsd_start
cupsd_add_queue cap
JOBS=$APP/jobs
mkdir -p "$JOBS"

# job NAME [COPIES]: a job for cap in the jobs folder, its data first.
job() {
  head -c 2000 /dev/urandom >"$JOBS/$1.prn"
  printf 'file=%s\nname=%s\nprinter=cap\ncopies=%s\n' "$JOBS/$1.prn" "$1" "${2:-1}" \
    >"$JOBS/$1.prn.job"
}
captured() { cupsd_captured cap | wc -l; }
captured_is() { [ "$(captured)" -eq "$1" ]; }
queue_empty() { [ -z "$(lpstat -o cap 2>/dev/null)" ]; }
queue_has_one() { [ "$(lpstat -o cap 2>/dev/null | wc -l)" -eq 1 ]; }
# How many documents titled NAME the queue printed.
printed_of() { grep -lx -- "$1   " "$CUPSD_DIR"/out/cap/*.title 2>/dev/null | wc -l; }
count_lines() { run_log | tr -d '\r' | grep -cxF -- "$1" || true; }
stop_running() { check "$1" stopped_with_0; }

# 1. Left with the spooler: the queue stopped, three jobs, the end 3 s after the start.
printf 'AutoPrint=true\n' >"$APP/quillaven.cfg"
for n in j1 j2 j3; do job "$n"; done
cupsdisable cap
start_running
check "the first job's copy is with the stopped queue" wait_for queue_has_one
stop_running "the first run ends"
check "its copy was left with the spooler" log_has_line "Print left with the spooler: $JOBS/j1.prn"
check "the record holds the copy's number" grep -q $'^rec1\tcopy\t' "$APP/history.rec"
cupsenable cap
start_running
check "the first job is asked of the spooler, not printed again" \
  wait_for log_has_line "Not printed on its own, its copies were with the print service: $JOBS/j1.prn"
answered() { run_log | tr -d '\r' | grep -q "^The print service on the earlier copies of $1: 1 "; }
check "the spooler's answer is logged" wait_for answered "$JOBS/j1.prn"
check "the other two printed and went" wait_for bash -c '! ls "$1"/j[23].prn* >/dev/null 2>&1' \
  _ "$JOBS"
check "the queue is empty" wait_for queue_empty
check "three documents, not four" captured_is 3
for n in j1 j2 j3; do check "$n printed once" test "$(printed_of "$n")" -eq 1; done
stop_running "the second run ends"
rm -f "$JOBS"/j1.prn "$JOBS"/j1.prn.job

# 2. A read-only jobs folder (a read-only mount: even the superuser cannot delete in it).
job ro
mount --bind "$JOBS" "$JOBS"
mount -o remount,bind,ro "$JOBS"
xsession_start
a11y_start
printf 'AutoPrint=true\nWatchJobs=true\n' >"$APP/quillaven.cfg"
start_running
check "the job prints once" wait_for captured_is 4
check "the failed deletion of the ticket is logged" \
  wait_for log_has_line "Delete file $JOBS/ro.prn.job. Error."
check "and of the data file" log_has_line "Delete File $JOBS/ro.prn. Error."
check "its files stay" test -e "$JOBS/ro.prn.job" -a -e "$JOBS/ro.prn"
stop_running "the first run on the read-only folder ends"
start_running
check "the next start lists it as printed" \
  wait_for log_has_line "Not printed on its own, the job record says it printed: $JOBS/ro.prn"
check "its panel says it printed" wait_for $A11Y find "Job ro"
$A11Y press Settings
check "the Settings page shows" wait_for $A11Y find "Watch the jobs folder"
watching_twice() { [ "$(count_lines "Watching the jobs folder: $JOBS/")" -ge 3 ]; }
$A11Y press "Watch the jobs folder"
check "the watch stops" wait_for log_has_line "Stopped watching the jobs folder"
$A11Y press "Watch the jobs folder"
check "ticked again, the watch lists the folder" wait_for watching_twice
# The window's thread answers the bus only once the watch's listing is done.
$A11Y press Jobs
check "the Jobs page shows the job" wait_for $A11Y find "Job ro"
listings() { run_log | tr -d '\r' | grep -c '^Add Job: .*ro\.prn\.job$' || true; }
check "the job was listed once in each run" test "$(listings)" -eq 2
check "the queue is empty" wait_for queue_empty
check "nothing more printed" captured_is 4
stop_running "the second run on the read-only folder ends"
umount "$JOBS"
rm -f "$JOBS"/ro.prn "$JOBS"/ro.prn.job

# 3. A printer that aborts the job: the press failed once the spooler had the copy, which may have
# printed some of itself, so no later start prints it on its own; Print still does.
cupsd_add_failing_queue broken
head -c 2000 /dev/urandom >"$JOBS/ab.prn"
printf 'file=%s\nname=ab\nprinter=broken\ncopies=1\n' "$JOBS/ab.prn" >"$JOBS/ab.prn.job"
printf 'AutoPrint=true\n' >"$APP/quillaven.cfg"
# Every job the failing queue was handed, ended or not.
handed_to_broken() { lpstat -W all -o broken 2>/dev/null | wc -l; }
start_running
check "the printer aborts the copy" wait_long log_has_line "Print aborted by the printer: $JOBS/ab.prn"
check "the queue was handed one job" test "$(handed_to_broken)" -eq 1
stop_running "the run with the aborted job ends"
for run in 1 2; do
  start_running
  check "start $run after it: not printed on its own" wait_for log_has_line \
    "Not printed on its own, the job record says its copies reached the print service and it did not print whole: $JOBS/ab.prn"
  check "start $run after it: its panel says how its last press ended" \
    wait_for $A11Y find "Job ab"
  check "start $run after it: the queue was handed nothing more" test "$(handed_to_broken)" -eq 1
  stop_running "start $run after it ends"
done
rm -f "$JOBS"/ab.prn "$JOBS"/ab.prn.job

finish
