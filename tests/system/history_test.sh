#!/usr/bin/env bash
# The History page as a screen reader meets it, against the real program and a private CUPS
# scheduler: with KeepPrinted days, three jobs printed are listed after a restart, newest first,
# with their copies, outcome and origin; "Print again" lists one anew and Print sends the same
# bytes once more, nothing else; a failed job shows its reason; with KeepPrinted 0 nothing is
# kept and "Print again" is not offered.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

cupsd_start
cupsd_add_queue cap
xsession_start
a11y_start
JOBS=$APP/jobs
KEPT=$APP/printed
LIST="Jobs printed"
mkdir -p "$JOBS" "$WORK/sent"

# job NAME COPIES [PRINTER]: a job of random bytes (a copy kept in $WORK/sent), its data first.
job() {
  head -c 3000 /dev/urandom >"$JOBS/$1.prn"
  cp "$JOBS/$1.prn" "$WORK/sent/$1"
  printf 'file=%s\nname=%s\nprinter=%s\ncopies=%s\n' "$JOBS/$1.prn" "$1" "${3:-cap}" "$2" \
    >"$JOBS/$1.prn.job"
}
captures() { cupsd_captured cap | sort; }
captured_is() { [ "$(captures | wc -l)" -eq "$1" ]; }
queue_empty() { [ -z "$(lpstat -o cap 2>/dev/null)" ]; }
# The History rows as the screen reader reads them, one a line, cells tab-separated.
rows() { $A11Y rows "$LIST" >"$WORK/rows" 2>/dev/null; }
rows_are() { rows && [ "$(wc -l <"$WORK/rows")" -eq "$1" ]; }
# row N: the Nth row's cells after the time (checked on its own), the blanks the program puts
# after a job's name (as in the spooler's title) left out.
row() { sed -n "$1p" "$WORK/rows" | cut -f2- | sed 's/^\([^\t]*[^ \t]\) *\t/\1\t/'; }
# name_cell NAME: the Name cell of the first row of job NAME, as the screen reader reads it.
name_cell() { cut -f2 "$WORK/rows" | grep -m1 "^$1 *$"; }
show_rows() { sed 's/^/  row: /' "$WORK/rows" >&2; }
# check_row N EXPECTED: row N comes to hold EXPECTED (its cells after the time): the page reads
# the record again a moment after a job's end is written.
row_is() { rows && [ "$(row "$1")" = "$2" ]; }
check_row() {
  check "row $1 is $(printf '%s' "$2" | tr '\t' ' ')" wait_for row_is "$1" "$2" || true
  [ "$(row "$1")" = "$2" ] || show_rows
}
# Each capture of the list FILES holds the bytes of sent job NAME.
all_hold() {
  local name=$1 file
  shift
  for file in "$@"; do cmp -s "$file" "$WORK/sent/$name" || return 1; done
}
# A panel showing the job, named after it as the Jobs page names panels.
panel_shows() { $A11Y find "Job $1"; }
history_page() {
  $A11Y press History
  check "$1" wait_for $A11Y find "$LIST"
}

# 1. Three jobs printed with KeepPrinted: one from the start-up scan, two handed over.
printf 'AutoPrint=true\nKeepPrinted=3\n' >"$APP/quillaven.cfg"
job one 1
start_running
check "the job the scan found prints its copy" wait_for captured_is 1
job two 2
check "the second job is handed over" "$APP/quillaven" "$JOBS/two.prn.job"
check "it prints its two copies" wait_for captured_is 3
job three 3
check "the third job is handed over" "$APP/quillaven" "$JOBS/three.prn.job"
check "it prints its three copies" wait_for captured_is 6
check "all three are kept" wait_for test -e "$KEPT/three.prn.job" -a -e "$KEPT/two.prn" -a \
  -e "$KEPT/one.prn"
check "the first run ends" stopped_with_0

start_running
check "the window is on the accessibility bus" wait_for $A11Y find History
history_page "the History page shows"
check "it lists the three jobs of the run before" wait_for rows_are 3
check_row 1 $'three\tcap\t3 of 3\tPrinted\tHand-off'
check_row 2 $'two\tcap\t2 of 2\tPrinted\tHand-off'
check_row 3 $'one\tcap\t1 of 1\tPrinted\tStart-up scan'
TIME='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$'
times_ok() { [ "$(cut -f1 "$WORK/rows" | grep -cE "$TIME")" -eq 3 ]; }
check "each row shows when, to the second" times_ok
check "newest first" test "$(cut -f1 "$WORK/rows" | sort -r | tr '\n' ' ')" = \
  "$(cut -f1 "$WORK/rows" | tr '\n' ' ')"
check "nothing printed on its own at the start" captured_is 6
check "the second run ends" stopped_with_0

# 2. "Print again" on the second job, printing when Print is pressed.
printf 'KeepPrinted=3\n' >"$APP/quillaven.cfg"
captures >"$WORK/before"
start_running
check "the window is on the accessibility bus again" wait_for $A11Y find History
history_page "the History page shows again"
check "it lists the three jobs" wait_for rows_are 3
check "before a row is chosen, Print again cannot be used" bash -c "! $A11Y enabled 'Print again'"
check "the second job's row is selected" $A11Y select "$(name_cell two)" "$LIST"
check "Print again is offered for it" wait_for $A11Y enabled "Print again"
check "Print again pressed" $A11Y press "Print again"
$A11Y press Jobs
check "the job is listed again" wait_for panel_shows two
listings() { run_log | tr -d '\r' | grep -c "^Add Job: $JOBS/two[^/]*\\.prn\\.job$" || true; }
listed_twice() { [ "$(listings)" -eq 2 ]; }
check "its listing is logged, beside the first" wait_for listed_twice
check "nothing prints before Print is pressed" captured_is 6
check "Print pressed on it" $A11Y press Print "Job two"
check "its two copies print" wait_for captured_is 8
check "the queue is empty" wait_for queue_empty
captures | comm -13 "$WORK/before" - >"$WORK/new"
check "the new captures hold the second job's bytes, byte for byte" all_hold two $(cat "$WORK/new")
check "nothing else printed" captured_is 8
history_page "the History page shows after the reprint"
check "it lists the reprint as a job of its own" wait_for rows_are 4
check_row 1 $'two\tcap\t2 of 2\tPrinted\tPrint again'
check_row 2 $'three\tcap\t3 of 3\tPrinted\tHand-off'
check "the third run ends" stopped_with_0

# 3. A failed job: a printer that does not exist.
printf 'AutoPrint=true\nKeepPrinted=3\n' >"$APP/quillaven.cfg"
job lost 1 nosuch
start_running
check "the window is on the accessibility bus for the failed job" wait_for $A11Y find History
history_page "the History page shows the failed job"
failed_listed() { rows_are 5 && [[ $(row 1 | cut -f4) == Failed* ]]; }
check "it lists the failed job too, once its print failed" wait_for failed_listed
check "the run log gives the reason" log_has_line "Error: OpenPrinter()"
# The page gives the print service's own words, as the run log has them.
check_row 1 "$(printf 'lost\tnosuch\t0 of 1\tFailed: Error: OpenPrinter()\tStart-up scan')"
check "nothing printed" captured_is 8
check "the fourth run ends" stopped_with_0
rm -f "$JOBS"/lost.prn "$JOBS"/lost.prn.job

# 4. KeepPrinted 0: nothing kept, "Print again" not offered.
printf 'AutoPrint=true\n' >"$APP/quillaven.cfg"
start_running
check "the window is on the accessibility bus without keeping" wait_for $A11Y find History
check "what was kept goes at the start" wait_for bash -c '[ -z "$(ls -A "$1")" ]' _ "$KEPT"
job last 1
check "a job is handed over" "$APP/quillaven" "$JOBS/last.prn.job"
check "it prints" wait_for captured_is 9
check "its files are deleted" wait_for test ! -e "$JOBS/last.prn.job" -a ! -e "$JOBS/last.prn"
check "nothing is kept" test -z "$(ls -A "$KEPT")"
history_page "the History page shows without keeping"
check "it lists the new job" wait_for rows_are 6
check_row 1 $'last\tcap\t1 of 1\tPrinted\tHand-off'
check "the new job's row is selected" $A11Y select "$(name_cell last)" "$LIST"
check "Print again is not offered for it" bash -c "! $A11Y enabled 'Print again'"
check "an older job's row is selected" $A11Y select "$(name_cell three)" "$LIST"
check "Print again is not offered for it either" bash -c "! $A11Y enabled 'Print again'"
$A11Y press "Print again" || true
$A11Y press Jobs
check "no job is listed again" bash -c "! $A11Y find 'Job three'"
check "nothing more printed" captured_is 9
check "the last run ends" stopped_with_0
finish
