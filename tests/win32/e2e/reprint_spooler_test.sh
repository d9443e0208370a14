#!/usr/bin/env bash
# Nothing printed twice on its own across restarts of the Windows program end to end, with "Print
# new jobs at once" set: three jobs whose copies a stopped queue holds at the program's orderly
# end print once each when the queue is enabled again and the program started again (three
# documents for three jobs); a job printed whose read-only files stay is listed at the next start
# as printed, and the watch ticked off and on again lists the folder and prints nothing more.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
JOBS=$APP/jobs
queue_empty() { [ -z "$(lpstat -o cap 2>/dev/null)" ]; }
# How many documents titled NAME the queue printed.
printed_of() { grep -lx -- "$1   " "$CUPSD_DIR"/out/cap/*.title 2>/dev/null | wc -l; }
count_lines() { run_log | tr -d '\r' | grep -cxF -- "$1" || true; }
others_gone() { ! ls "$JOBS"/j[123].prn* >/dev/null 2>&1; }
WATCH=(TTabSheet:Settings "Button:Watch the jobs folder")

# 1. The queue stopped, three jobs, the program ended in order. Wine's spooler takes each document
# into the stopped queue at once, so each job's copy is with the spooler, recorded with its job
# number, before the end; the queue enabled and the program started again, nothing prints twice.
printf 'AutoPrint=true\r\n' >"$APP/quillaven.cfg"
for n in j1 j2 j3; do job "$n" cap; done
cupsdisable cap
queue_holds() { [ "$(lpstat -o cap 2>/dev/null | wc -l)" -eq "$1" ]; }
recorded_ends() { [ "$(grep -c $'^rec1\tend\t' "$APP/history.rec" 2>/dev/null)" -eq "$1" ]; }
start_program
check "the three copies are with the stopped queue" wait_for queue_holds 3
check "the record holds each copy's spooler number" \
  wait_for bash -c '[ "$(grep -c $'"'"'^rec1\tcopy\t.*\tjob=[0-9]'"'"' "$1")" -eq 3 ]' _ "$APP/history.rec"
check "and each job's end" wait_for recorded_ends 3
drive close "$MAIN" >/dev/null
check "the first run ends with status 0" program_ended_with 0
check "nothing printed while the queue is stopped" captured_count cap 0
cupsenable cap
start_program
check "the queue prints what it holds" wait_for captured_count cap 3
check "the queue is empty" wait_for queue_empty
check "the jobs' files are gone" wait_for others_gone
check "no job listed again at the start" \
  bash -c '[ "$(grep -c $'"'"'^rec1\tlisted\t'"'"' "$1")" -eq 3 ]' _ "$APP/history.rec"
drive close "$MAIN" >/dev/null
check "the second run ends with status 0" program_ended_with 0
check "three documents, not more" captured_count cap 3
for n in j1 j2 j3; do check "$n printed once" test "$(printed_of "$n")" -eq 1; done

# 2. A job whose files cannot be deleted (Wine takes a file without write permission for a
# read-only one), then the watch ticked again.
job ro cap
chmod a-w "$JOBS/ro.prn" "$JOBS/ro.prn.job"
DATA=$(winpath "$JOBS/ro.prn")
printf 'AutoPrint=true\r\nWatchJobs=true\r\n' >"$APP/quillaven.cfg"
start_program
check "the job prints once" wait_for captured_count cap 4
check "the failed deletion of the ticket is logged" wait_for log_has_line "Delete file $DATA.job. Error."
check "its files stay" test -e "$JOBS/ro.prn" -a -e "$JOBS/ro.prn.job"
drive close "$MAIN" >/dev/null
check "the first run on the read-only files ends with status 0" program_ended_with 0
start_program
check "the next start lists it as printed" \
  wait_for log_has_line "Not printed on its own, the job record says it printed: $DATA"
check "the Settings tab selected" drive tab Settings "$MAIN" SysTabControl32#200
check "Watch the jobs folder is ticked" wait_for ticked "$MAIN" "${WATCH[@]}"
watching_twice() { [ "$(count_lines "Watching the jobs folder: $(winpath "$JOBS/")")" -ge 3 ]; }
check "the watch unticked" drive tick off "$MAIN" "${WATCH[@]}"
check "the watch stops" wait_for log_has_line "Stopped watching the jobs folder"
check "the watch ticked again" drive tick on "$MAIN" "${WATCH[@]}"
check "ticked again, the watch lists the folder" wait_for watching_twice
check "the queue is empty" wait_for queue_empty
drive close "$MAIN" >/dev/null
check "the second run on the read-only files ends with status 0" program_ended_with 0
listings() { run_log | tr -d '\r' | grep -c '^Add Job: .*ro\.prn\.job$' || true; }
check "the job was listed once in each run" test "$(listings)" -eq 2
check "nothing more printed" captured_count cap 4
check "ro printed once" test "$(printed_of ro)" -eq 1
chmod u+w "$JOBS/ro.prn" "$JOBS/ro.prn.job"
show_failure_context
finish
