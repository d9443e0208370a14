#!/usr/bin/env bash
# A job whose copy was left with the spooler, and a start that meets a silent scheduler: the real
# program with "Print new jobs at once" ticked finds the private CUPS scheduler frozen (SIGSTOP)
# when it asks what became of the copy. The job is not printed on its own, the run log says the
# question went unanswered and when it is asked again, and it is asked again, each time later,
# until the thawed scheduler answers; then the answer is logged, and the job printed once in all.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

cupsd_start
cupsd_add_queue cap
JOBS=$APP/jobs
mkdir -p "$JOBS"
head -c 2000 /dev/urandom >"$JOBS/j1.prn"
printf 'file=%s\nname=j1\nprinter=cap\ncopies=1\n' "$JOBS/j1.prn" >"$JOBS/j1.prn.job"
captured_is() { [ "$(cupsd_captured cap | wc -l)" -eq "$1" ]; }
queue_has_one() { [ "$(lpstat -o cap 2>/dev/null | wc -l)" -eq 1 ]; }
queue_empty() { [ -z "$(lpstat -o cap 2>/dev/null)" ]; }

# The copy left with a stopped queue.
printf 'AutoPrint=true\n' >"$APP/quillaven.cfg"
cupsdisable cap
start_running
check "the job's copy is with the stopped queue" wait_for queue_has_one
check "the first run ends" stopped_with_0
check "its copy was left with the spooler" log_has_line "Print left with the spooler: $JOBS/j1.prn"
spooler_job=$(lpstat -o cap | awk '{ sub(/.*-/, "", $1); print $1 }')

# The next start asks a frozen scheduler.
cupsd_freeze
start_running
check "the job is asked of the spooler, not printed on its own" wait_for log_has_line \
  "Not printed on its own, its copies were with the print service: $JOBS/j1.prn"
unanswered() {
  log_has_line "The print service on the earlier copies of $JOBS/j1.prn: no answer (its jobs $spooler_job), asked again in $1"
}
check "the unanswered question is logged, with when it is asked again" wait_for unanswered "1 s"
check "it is asked again, a little later each time" wait_for unanswered "2 s"
cupsd_thaw
cupsenable cap
answered() {
  run_log | tr -d '\r' |
    grep -q "^The print service on the earlier copies of $JOBS/j1.prn: 1 [a-z ]* (its jobs $spooler_job)$"
}
check "once thawed, the scheduler's answer is logged" wait_for answered
check "the queue is empty" wait_for queue_empty
check "the job printed once in all" captured_is 1
check "its files are kept for a person to decide" test -e "$JOBS/j1.prn" -a -e "$JOBS/j1.prn.job"
check "the second run ends" stopped_with_0
check "nothing more printed" captured_is 1
finish
