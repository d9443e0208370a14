#!/usr/bin/env bash
# A passing outage at an unattended station of the Windows program: "Watch the jobs folder" and
# "Print new jobs at once" set, the private CUPS scheduler behind Wine's spooler frozen (SIGSTOP)
# for longer than the print service's bounds in the middle of a burst of 20 jobs, then thawed.
# Wine's spooler asks the scheduler when a printer is opened and hands it the document at
# EndDocPrinter, so the jobs that meet the silent scheduler wait for it, their panels say so and
# the run log says when each is tried again; once it answers, all 20 are printed exactly once,
# each printer's in the order listed, with nobody pressing Print. The job whose end (the document
# handed over) met the silence fails with its files kept, as its document may have reached the
# scheduler, which prints it once thawed. A scheduler stopped and started again: the job whose
# end finds none fails the same way, and nothing prints on its own.
source "$(dirname "$0")/lib.sh"
source "$E2E_HERE/../../system/unattended_checks.sh"

# Job N goes to ${PRINTERS[N % 4]}: two printers, every other job.
PRINTERS=(capa capb capa capb)
WAITS="Waiting for the print service to answer. Printing goes on when it does."
e2e_display
e2e_printers capa capb
e2e_prefix
e2e_app
JOBS=$APP/jobs
mkdir -p "$JOBS" "$WORK/sent"
printf 'WatchJobs=true\r\nAutoPrint=true\r\n' >"$APP/quillaven.cfg"
start_program
check "the watch is logged" wait_for log_has_line "Watching the jobs folder: $(winpath "$JOBS/")"

# drop N: job N, its data renamed in first and its ticket last; its bytes are kept in $WORK/sent.
drop() {
  local data=$JOBS/$1.prn
  head -c $((2000 + $1 * 53)) /dev/urandom >"$WORK/sent/$1"
  cp "$WORK/sent/$1" "$JOBS/.$1.tmp"
  printf 'file=%s\r\nname=%s\r\nprinter=%s\r\ncopies=1\r\n' "$(winpath "$data")" "$1" \
    "${PRINTERS[$(($1 % 4))]}" >"$JOBS/.$1.job.tmp"
  mv "$JOBS/.$1.tmp" "$data"
  mv "$JOBS/.$1.job.tmp" "$data.job"
}
all_captured() { cat <(cupsd_captured capa) <(cupsd_captured capb) | wc -l; }
captured_at_least() { [ "$(all_captured)" -ge "$1" ]; }
tried_again() {  # tried_again N TIMES: job N was tried again at least TIMES times
  [ "$(run_log | tr -d '\r' | grep -cxF -- "Print tried again: $(winpath "$JOBS/$1.prn")" ||
    true)" -ge "$2" ]
}
folder_empty() { [ -z "$(ls -A "$JOBS")" ]; }
panel_says() { drive tree "$MAIN" 2>/dev/null | grep -qF -- "$1"; }
no_panel_says() { ! panel_says "$1"; }

# The burst's first jobs print as the scheduler answers.
for n in 1 2 3 4 5; do drop "$n"; done
check "the first five jobs print" wait_for captured_at_least 5
check "and are done with, their files deleted" wait_for folder_empty

# Frozen in the middle of the burst: the rest arrive while it does not answer.
cupsd_freeze
FROZEN=$SECONDS
for n in $(seq 6 20); do drop "$n"; done
check "the jobs that arrive while it is frozen are listed" \
  wait_for log_has_line "Add Job: $(winpath "$JOBS/20.prn.job")"
# Under Wine the silence is met only once the bounds of the documents already on their way have
# passed (10 s each): the first jobs to wait do so some 20 s into the freeze.
check "a job that meets the silence waits for the print service, its panel says" \
  wait_until 120 panel_says "$WAITS"
check "nothing else of the burst printed while frozen" test "$(all_captured)" -eq 5
# Longer than the print service's longest bound (10 s for a step of sending a document).
while [ $((SECONDS - FROZEN)) -lt 13 ]; do sleep 0.2; done
cupsd_thaw
some_tried() { run_log | tr -d '\r' | grep -qF -- "Print tried again: $(winpath "$JOBS/")"; }
check "the run log says when a waiting job was tried again" wait_for some_tried

check "once it answers, all 20 jobs print" wait_long captured_at_least 20
check "no panel waits any more" wait_for no_panel_says "$WAITS"
for printer in capa capb; do
  check "printer $printer: each job once, whole, in the order listed" \
    printed_in_listed_order "$printer" "$(winpath "$JOBS/")"
done
listed=$(run_log | tr -d '\r' | grep -c "^Add Job: .*\\\\[0-9]*\.prn\.job$" || true)
check "each job was listed once (20 listings)" test "$listed" -eq 20
# Wine's spooler hands a document to the scheduler at EndDocPrinter: a job whose end met the
# silence may have printed, so it fails, its files kept, rather than wait; its document prints
# once when the scheduler answers again (all 20 above), and nothing prints it again.
unanswered_ends() { run_log | tr -d '\r' | grep -cxF "Error: EndDocPrinter()" || true; }
kept_tickets() { ls "$JOBS" | grep -c '\.prn\.job$' || true; }
ended=$(unanswered_ends)
only_those_kept() { [ "$(kept_tickets)" -eq "$ended" ] && [ "$(ls "$JOBS" | wc -l)" -eq $((2 * ended)) ]; }
check "the jobs kept are those whose end went unanswered, one per printer at most ($ended)" \
  test "$ended" -le 2
check "the other jobs' files are deleted" wait_for only_those_kept
sleep 3  # three looks' worth: a waiting job would have been tried again by now
check "nothing more printed" test "$(all_captured)" -eq 20

# The scheduler stopped altogether, then started again: under Wine a job finds the printer and
# sends its document, and only its end fails, so it fails the same way; nothing prints twice.
cupsd_stop
drop 22
one_more_unanswered() { [ "$(unanswered_ends)" -gt "$ended" ]; }
check "a job whose end finds no scheduler fails" wait_for one_more_unanswered
check "its files are kept" test -e "$JOBS/22.prn" -a -e "$JOBS/22.prn.job"
cupsd_launch
sleep 3
check "once the scheduler runs again, nothing prints on its own" test "$(all_captured)" -eq 20
drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
check "nothing more was printed: 20 documents" test "$(all_captured)" -eq 20
show_failure_context
finish
