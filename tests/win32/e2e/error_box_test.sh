#!/usr/bin/env bash
# Errors that come one after another: a ticket that is not there, handed over again and again
# while its first box is open, opens that one box alone. The box grows to say how many more came,
# each is a line of the run log, and the program goes on; once the box is closed, the next error
# has a box of its own, by the first box's rule.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_prefix
e2e_app

MISSING=$(winpath "$APP/jobs/missing.prn.job")
FIRST="Cannot open file $MISSING."
BOX='#32770:quillaven'
MORE=100
is() { [ "$("${@:2}")" -eq "$1" ]; }
boxes() { drive count "$BOX"; }
box_up() { drive wait-visible "$BOX" 'Static:Cannot open file*' >/dev/null; }
not_shown() {
  run_log | tr -d '\r' | LC_ALL=C grep -cxF -- "Error not shown, a box is open: $FIRST" || true
}
box_height() { drive rect "$BOX" | sed -E 's/^[0-9]+x([0-9]+).*/\1/'; }
# hand_over N: hands the missing ticket over N times, one second start after the other; false
# when one of them does not end with status 1, as its job is not listed, or the last one does not
# say why.
hand_over() {
  local _ status
  for _ in $(seq "$1"); do
    status=0
    quillaven "$MISSING" || status=$?
    [ "$status" -eq 1 ] || return 1
  done
  tail -n 1 "$WORK/forward.out" | tr -d '\r' | grep -qxF "Cannot open file $MISSING"
}
# box_says TEXT...: the box's texts, each line of TEXT among them; OK pressed.
box_says() {
  local box line
  box=$(drive message-box quillaven | tr -d '\r') || return 1
  printf '%s\n' "$box" | sed 's/^/  box: /'
  for line in "$@"; do printf '%s\n' "$box" | grep -qxF -- "$line" || return 1; done
}

start_program
check "the first hand-off" hand_over 1
check "its box" box_up
height=$(box_height)
check "$MORE more hand-offs while it is open" hand_over "$MORE"
check "each logged, none shown" wait_for is "$MORE" not_shown
check "one box" is 1 boxes
check "the box grew to hold its count" test "$(box_height)" -gt "$height"
check "the box says how many more came" \
  box_says "text: $FIRST" "$MORE more errors came while this box was open (see the run log)."
check "the box has gone" drive wait-gone "$BOX"
check "the program goes on" program_running
check "the next hand-off" hand_over 1
check "has a box of its own, by the first box's rule" box_says "text: $FIRST"
check "and no line of its own" is "$MORE" not_shown
drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
show_failure_context
finish
