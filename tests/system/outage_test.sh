#!/usr/bin/env bash
# A passing outage at an unattended station: the real program with "Watch the jobs folder" and
# "Print new jobs at once", a private CUPS scheduler frozen (SIGSTOP) for longer than the print
# service's bounds in the middle of a burst of 20 jobs, then thawed. The jobs that met the silent
# scheduler wait for it, their panels say so and the run log says when each is tried again; once
# it answers, all 20 are printed exactly once, each printer's in the order listed, with nobody
# pressing Print. A job for a printer the scheduler does not know fails, and is not tried again;
# one that finds the scheduler stopped waits for it to run again.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
source "$(dirname "$0")/unattended_checks.sh"
trap 'cupsd_cleanup; cleanup' EXIT

# Job N goes to ${PRINTERS[N % 4]}: two printers, every other job.
PRINTERS=(capa capb capa capb)
cupsd_start
cupsd_add_queue capa
cupsd_add_queue capb
xsession_start
a11y_start
JOBS=$APP/jobs
mkdir -p "$JOBS" "$WORK/sent"
printf 'WatchJobs=true\nAutoPrint=true\n' >"$APP/quillaven.cfg"
start_running
check "the watch is logged" wait_for log_has_line "Watching the jobs folder: $JOBS/"

# drop N: job N, its data renamed in first and its ticket last; its bytes are kept in $WORK/sent.
drop() {
  local data=$JOBS/$1.prn
  head -c $((2000 + $1 * 53)) /dev/urandom >"$WORK/sent/$1"
  cp "$WORK/sent/$1" "$JOBS/.$1.tmp"
  printf 'file=%s\nname=%s\nprinter=%s\ncopies=1\n' "$data" "$1" "${PRINTERS[$(($1 % 4))]}" \
    >"$JOBS/.$1.job.tmp"
  mv "$JOBS/.$1.tmp" "$data"
  mv "$JOBS/.$1.job.tmp" "$data.job"
}
captured() { cat <(cupsd_captured capa) <(cupsd_captured capb) | wc -l; }
captured_at_least() { [ "$(captured)" -ge "$1" ]; }
tried_again() {  # tried_again N TIMES: job N was tried again at least TIMES times
  [ "$(run_log | tr -d '\r' | grep -cxF -- "Print tried again: $JOBS/$1.prn" || true)" -ge "$2" ]
}
tried_not() { ! tried_again "$1" 1; }
folder_empty() { [ -z "$(ls -A "$JOBS")" ]; }

# The burst's first jobs print as the scheduler answers.
for n in 1 2 3 4 5; do drop "$n"; done
check "the first five jobs print" wait_for captured_at_least 5
check "and are done with, their files deleted" wait_for folder_empty

# Frozen in the middle of the burst: the rest arrive while it does not answer.
cupsd_freeze
FROZEN=$SECONDS
for n in $(seq 6 20); do drop "$n"; done
check "the jobs that arrive while it is frozen are listed" \
  wait_for log_has_line "Add Job: $JOBS/20.prn.job"
first_ones_tried() { tried_again 6 1 && tried_again 7 1; }
check "the first job of each printer meets the silence and is tried again" \
  wait_for first_ones_tried
check "its panel says it waits for the print service" wait_for $A11Y find \
  "Waiting for the print service to answer. Printing goes on when it does."
check "the silence was met at the bound of opening the printer" log_has_line "Error: OpenPrinter()"
check "nothing else of the burst printed while frozen" test "$(captured)" -eq 5
no_panel_failed() { ! $A11Y find "Printing failed: see the run log. The job's files are kept."; }
check "no panel of the burst says it failed" no_panel_failed
# Longer than the print service's longest bound (10 s for a document without progress).
while [ $((SECONDS - FROZEN)) -lt 13 ]; do sleep 0.2; done
cupsd_thaw

check "once it answers, all 20 jobs print" wait_long captured_at_least 20
check "every job's files are deleted, each printed whole" wait_for folder_empty
for printer in capa capb; do
  check "printer $printer: each job once, whole, in the order listed" \
    printed_in_listed_order "$printer" "$JOBS/"
done
no_panel_waits() { ! $A11Y find "Waiting for the print service to answer. Printing goes on when it does."; }
check "no panel waits any more" no_panel_waits
listed=$(run_log | tr -d '\r' | grep -c "^Add Job: $JOBS/[0-9]*\.prn\.job$" || true)
check "each job was listed once (20 listings)" test "$listed" -eq 20
# A job for a printer the scheduler does not know is refused: it fails, and is not tried again.
printf 'never printed\n' >"$JOBS/.21.tmp"
printf 'file=%s\nname=21\nprinter=nosuch\ncopies=1\n' "$JOBS/21.prn" >"$JOBS/.21.job.tmp"
mv "$JOBS/.21.tmp" "$JOBS/21.prn"
mv "$JOBS/.21.job.tmp" "$JOBS/21.prn.job"
check "a job for a printer that does not exist fails" wait_for $A11Y find \
  "Printing failed: see the run log. The job's files are kept."
sleep 3  # three looks' worth: a waiting job would have been tried again by now
check "and is not tried again" tried_not 21
# The scheduler stopped altogether: a job that finds none to connect to waits for it too, and
# prints once it runs again.
cupsd_stop
drop 22
check "a job that finds no scheduler is tried again" wait_for tried_again 22 1
check "and its panel says it waits" wait_for $A11Y find \
  "Waiting for the print service to answer. Printing goes on when it does."
cupsd_launch
check "once the scheduler runs again, it prints" wait_for captured_at_least 21
printed_and_gone() { [ ! -e "$JOBS/22.prn" ] && [ ! -e "$JOBS/22.prn.job" ]; }
check "and its files are deleted" wait_for printed_and_gone
check "printer capa: each job once, whole, in the order listed, that one too" \
  printed_in_listed_order capa "$JOBS/"
check "the program ends the orderly way" stopped_with_0
check "nothing more was printed: 21 documents" test "$(captured)" -eq 21
finish
