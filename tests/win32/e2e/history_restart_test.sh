#!/usr/bin/env bash
# The History page of the Windows program after a restart, end to end: with KeepPrinted=3 and
# "Print new jobs at once", three jobs printed and one refused by its printer; the program ended
# and started again: the History list shows the four from the job record with their copies and
# outcome, the refused one with its reason; "Print again" on one prints the same bytes once more;
# with KeepPrinted=0 a job printed is not kept and "Print again" is not offered for it.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_printers cap rej
cupsreject rej
e2e_prefix
e2e_app
JOBS=$APP/jobs
mkdir -p "$JOBS" "$WORK/sent"
printf 'AutoPrint=true\r\nKeepPrinted=3\r\n' >"$APP/quillaven.cfg"
LIST=(TTabSheet:History "SysListView32:Jobs printed")
AGAIN=(TTabSheet:History "Button:Print again")
kept() { [ -e "$APP/printed/$1.prn" ] && [ -e "$APP/printed/$1.prn.job" ]; }
rows() { drive tree "$MAIN" "${LIST[@]}" | head -1 | sed -nE 's/.* items=([0-9]+).*/\1/p'; }
rows_are() { [ "$(rows)" = "$1" ]; }
# The History list's rows, one a line, columns separated by tabs: time, name, printer, copies,
# outcome, origin; the name without the blanks the program pads it with, as on the panel.
history_rows() {
  local n count
  count=$(rows)
  for ((n = 0; n < count; n++)); do drive row "$n" "$MAIN" "${LIST[@]}"; done |
    awk -F '\t' -v OFS='\t' '{sub(/ +$/, "", $2); print}'
}
# row_of NAME: the number of the first row (the newest) of the job NAME.
row_of() { history_rows | awk -F '\t' -v name="$1" '$2 == name {print NR - 1; exit}'; }
has_row() { [ -n "$(row_of "$1")" ]; }
print_again_state() { drive tree "$MAIN" "${AGAIN[@]}" | head -1; }
print_again_enabled() { ! print_again_state | grep -q ' disabled'; }
print_again_disabled() { print_again_state | grep -q ' disabled'; }
# newest_capture_is FILE: the queue's newest document is FILE's bytes.
newest_capture_is() {
  local newest
  newest=$(ls -t $(cupsd_captured cap) | head -1)
  cmp -s "$newest" "$1"
}

for name in alpha bravo charlie; do
  job "$name" cap
  cp "$JOBS/$name.prn" "$WORK/sent/$name"
done
job refused rej
start_program
check "the three jobs print once each" wait_for captured_count cap 3
for name in alpha bravo charlie; do
  check "$name is kept" wait_for kept "$name"
done
check "the refused job's failure is recorded" \
  wait_for grep -qE 'outcome.failed' "$APP/history.rec"
drive close "$MAIN" >/dev/null
check "the first run ends with status 0" program_ended_with 0

start_program
check "the History tab selected" drive tab History "$MAIN" SysTabControl32#200
check "the History list shows the four jobs of the record" wait_for rows_are 4
history_rows >"$WORK/rows"
for name in alpha bravo charlie; do
  check "$name's row says it printed its copy on cap" \
    awk -F '\t' -v name="$name" \
    '$2 == name && $3 == "cap" && $4 == "1 of 1" && $5 == "Printed" {found = 1} END {exit !found}' \
    "$WORK/rows"
done
check "the refused job's row says it failed, in the print service's words" \
  awk -F '\t' '$2 == "refused" && $3 == "rej" && $5 ~ /^Failed: Error: / {found = 1} END {exit !found}' \
  "$WORK/rows"
check "nothing printed again at the start" captured_count cap 3
check "Print again disabled with no job chosen" print_again_disabled
row=$(row_of bravo)
check "bravo has a row" test -n "$row"
check "bravo's row chosen" drive select "${row:-0}" "$MAIN" "${LIST[@]}"
check "Print again offered for the kept job" wait_for print_again_enabled
check "Print again pressed" drive click "$MAIN" "${AGAIN[@]}"
check "it prints once more" wait_for captured_count cap 4
check "the same bytes as the job's" newest_capture_is "$WORK/sent/bravo"
check "the reprint has a row of its own" wait_for rows_are 5
refused=$(row_of refused)
check "the refused job's row chosen" drive select "${refused:-0}" "$MAIN" "${LIST[@]}"
check "Print again not offered for a job whose files are not kept" wait_for print_again_disabled
drive close "$MAIN" >/dev/null
check "the second run ends with status 0" program_ended_with 0
check "nothing printed more than asked" captured_count cap 4

# KeepPrinted=0: a job printed is not kept, and Print again is not offered for it.
printf 'AutoPrint=true\r\nKeepPrinted=0\r\n' >"$APP/quillaven.cfg"
job delta cap
start_program
check "delta prints once" wait_for captured_count cap 5
check "its files are deleted, not kept" \
  wait_for bash -c '[ ! -e "$1/jobs/delta.prn" ] && [ ! -e "$1/printed/delta.prn" ]' _ "$APP"
check "the History tab selected" drive tab History "$MAIN" SysTabControl32#200
check "delta is listed" wait_for has_row delta
row=$(row_of delta)
check "delta's row chosen" drive select "${row:-0}" "$MAIN" "${LIST[@]}"
check "Print again not offered with KeepPrinted 0" wait_for print_again_disabled
drive close "$MAIN" >/dev/null
check "the third run ends with status 0" program_ended_with 0
check "nothing more printed" captured_count cap 5
[ "$FAILED" -eq 0 ] || sed 's/^/--- a row after the restart: /' "$WORK/rows" >&2
show_failure_context
finish
