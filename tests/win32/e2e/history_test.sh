#!/usr/bin/env bash
# Printed jobs kept and the History page of the Windows program end to end: KeepPrinted from
# quillaven.cfg shown in its box on the Settings page; with "Print new jobs at once" a job waiting
# at the start prints once and its two files move into printed\ with their run-log lines, the
# kept ticket naming the moved data file; the History tab shows its filter, "Print again"
# (disabled with no job chosen) and the list; a kept job past its days goes at the next start.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
JOBS=$APP/jobs
KEPT=$APP/printed
mkdir -p "$JOBS"
printf 'AutoPrint=true\r\nKeepPrinted=3\r\n' >"$APP/quillaven.cfg"
moved() { echo "Delete file $(winpath "$1"). Moved to $(winpath "$2")."; }
same_bytes() { cmp -s "$1" "$2"; }
gone() { [ ! -e "$1" ]; }
print_again_disabled() { drive tree "$MAIN" TTabSheet:History "Button:Print again" | head -1 | grep -q ' disabled'; }

job label cap
cp "$JOBS/label.prn" "$WORK/label.sent"
start_program
check "the Settings tab selected" drive tab Settings "$MAIN" SysTabControl32#200
check "Keep printed jobs has its caption" \
  drive wait-visible "$MAIN" TTabSheet:Settings "Static:Keep printed jobs, days:"
check "its box shows the setting's days" \
  drive wait-text 3 "$MAIN" TTabSheet:Settings Edit#211
check "the job prints once" wait_for captured_count cap 1
check "its data file is moved into printed, whole" wait_for same_bytes "$KEPT/label.prn" "$WORK/label.sent"
check "its ticket too" test -e "$KEPT/label.prn.job"
check "the kept ticket names the moved data file" \
  grep -qF "file=$(winpath "$KEPT/label.prn")" "$KEPT/label.prn.job"
check "nothing stays in jobs" test -z "$(ls -A "$JOBS")"
check "the ticket's move is logged" \
  wait_for log_has_line "$(moved "$JOBS/label.prn.job" "$KEPT/label.prn.job")"
check "the data file's move is logged" log_has_line "$(moved "$JOBS/label.prn" "$KEPT/label.prn")"

check "the History tab selected" drive tab History "$MAIN" SysTabControl32#200
check "the History page shows its filter" drive wait-visible "$MAIN" TTabSheet:History Edit#214
check "and the filter's caption" \
  drive wait-visible "$MAIN" TTabSheet:History "Static:Filter by name or printer:"
check "and the list" drive wait-visible "$MAIN" TTabSheet:History "SysListView32:Jobs printed"
check "Print again is there, disabled with no job chosen" print_again_disabled
drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0

# The next start, the kept job past its days.
touch -d '4 days ago' "$KEPT/label.prn.job"
start_program
check "the old kept job goes at the start" wait_for gone "$KEPT/label.prn"
check "with its ticket" gone "$KEPT/label.prn.job"
check "its removal is logged" log_has_line "Delete file $(winpath "$KEPT/label.prn"). Successfully."
check "nothing printed again" captured_count cap 1
drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
show_failure_context
finish
