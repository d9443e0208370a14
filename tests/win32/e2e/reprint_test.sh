#!/usr/bin/env bash
# Nothing printed twice on its own, in the Windows program end to end: with "Print new jobs at
# once" set, a job whose read-only data file could not be deleted after printing says so in the
# run log, and the next start lists it as printed, from the job record, and prints nothing more.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
printf 'AutoPrint=true\r\n' >"$APP/quillaven.cfg"
job ro cap
# Wine takes a file without write permission for a read-only one.
chmod a-w "$APP/jobs/ro.prn" "$APP/jobs/ro.prn.job"
DATA=$(winpath "$APP/jobs/ro.prn")

start_program
check "the job prints once" wait_for captured_count cap 1
check "the ticket's failed deletion is logged" wait_for log_has_line "Delete file $DATA.job. Error."
check "the data file's too" log_has_line "Delete File $DATA. Error."
check "its files stay" test -e "$APP/jobs/ro.prn" -a -e "$APP/jobs/ro.prn.job"
drive close "$MAIN" >/dev/null
check "the first run ends with status 0" program_ended_with 0

start_program
check "the next start lists it as printed" \
  wait_for log_has_line "Not printed on its own, the job record says it printed: $DATA"
drive close "$MAIN" >/dev/null
check "the second run ends with status 0" program_ended_with 0
check "nothing more printed" captured_count cap 1
finish
