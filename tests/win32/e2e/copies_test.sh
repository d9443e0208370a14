#!/usr/bin/env bash
# The copies box end to end, typed into as a user types: what is typed stays as typed, caret and
# all, until the box is left or Print is pressed; then the box shows the count that prints, read
# with the locale's own thousands separator alone, and that count is printed. "2.5" keeps the count
# the box had (2), never 25; "10001" comes to the top of the range once the box is left; "12345"
# stays "12345" while it is typed and prints the top of the range.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
job box cap
# A small data file: a press of many copies is cancelled soon, whatever it sends before.
printf 'copies box\r\n' >"$APP/jobs/box.prn"

PANEL="TfrmJobs:Job box"
COPIES=Edit#104
on_box() {  # on_box COMMAND [VALUE] STEP: a driver command on a control of the job's panel
  local command=$1 value=()
  shift
  [ $# -eq 2 ] && { value=("$1"); shift; }
  drive "$command" "${value[@]}" "$MAIN" "$PANEL" "$1"
}
copies_text() { on_box text "$COPIES"; }
shows() {  # shows TEXT: the copies box shows TEXT
  [ "$(copies_text)" = "$1" ] || { echo "  the copies box shows '$(copies_text)'" >&2; return 1; }
}
status_text() { on_box text Static#110; }
sending_all_of() {  # the press is sending copies of N: the status line says so
  status_text | grep -Eqx "Sending copy [0-9]+ of $1"
}
print_usable() { on_box tree Button:Print | head -1 | grep -vq ' disabled'; }

start_program
check "the job is listed" drive wait-visible "$MAIN" "$PANEL"
check "the copies box starts at 1" on_box wait-text 1 "$COPIES"
check "Delete afte printing unticked, so the job stays" \
  on_box tick off "Button:Delete afte printing"

# --- "2.5": a decimal point is no thousands separator; the box keeps the count it had.
check "the copies box emptied" on_box set-text "" "$COPIES"
check "2.5 typed" on_box type 2.5 "$COPIES"
check "the box still shows 2.5 as typed" shows 2.5
check "Print pressed" on_box click Button:Print
check "the box shows the count that prints, 2" on_box wait-text 2 "$COPIES"
check "the status line says two copies printed" \
  on_box wait-text "Printed: 2 of 2 copies completed." Static#110
check "the queue received two documents, not 25" captured_count cap 2

# --- "10001": brought into range when the box is left, not while it is typed.
check "the copies box emptied again" on_box set-text "" "$COPIES"
check "10001 typed" on_box type 10001 "$COPIES"
check "the box still shows 10001 as typed" shows 10001
check "the box left for the check box" on_box focus "Button:Delete afte printing"
TOP=$(copies_text)
check "the box shows the top of the range once left ($TOP)" \
  test "$(printf '%s' "$TOP" | tr -d ',. \240')" = 10000

# --- "12345": the separator the box shows while typing would move the caret; nothing is rewritten.
check "the copies box emptied a third time" on_box set-text "" "$COPIES"
check "12345 typed" on_box type 12345 "$COPIES"
check "the box still shows 12345 as typed" shows 12345
check "Print pressed" on_box click Button:Print
check "the box shows the top of the range, as when it was left" on_box wait-text "$TOP" "$COPIES"
check "the press sends copies of 10000" wait_for sending_all_of 10000
check "Cancel pressed" on_box click Button:Cancel
check "the press ends" wait_for print_usable
check "the job's files are kept" test -e "$APP/jobs/box.prn" -a -e "$APP/jobs/box.prn.job"

drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
show_failure_context
finish
