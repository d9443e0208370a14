#!/usr/bin/env bash
# Errors that come one after another: a ticket that is not there, handed over again and again
# while its first box is open (more often than the boxes a nest of them would hold before the
# stack gave out), opens that one box alone. The box says how many more came, each is
# a line of the run log, the program's memory stays flat and it goes on running; once the box is
# closed, the next error has a box of its own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"

xsession_start
a11y_start
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
wait_for window_visible
wait_for listening
check "the program is on the accessibility bus" wait_for $A11Y find Jobs

MISSING=$WORK/jobs/missing.prn.job
FIRST="Cannot open file $MISSING."
lines() { run_log | tr -d '\r'; }
count_line() { lines | LC_ALL=C grep -cxF -- "$1" || true; }
not_shown() { count_line "Error not shown, a box is open: $FIRST"; }
is() { [ "$("${@:2}")" -eq "$1" ]; }
boxes() { $A11Y windows | grep -c '^alert ' || true; }
more_line() { printf '%d more errors came while this box was open (see the run log).' "$1"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$RUNNING/status"; }
# hand_over N: hands the missing ticket over N times, one second start after the other; false
# when one of them is not told, with status 1 and the reason, that its job was not listed.
hand_over() {
  local _ status
  for _ in $(seq "$1"); do
    status=0
    "$APP/quillaven" "$MISSING" 2>"$WORK/err" || status=$?
    [ "$status" -eq 1 ] && grep -qxF "Cannot open file $MISSING" "$WORK/err" || return 1
  done
}

check "the first hand-off" hand_over 1
check "its box" wait_for $A11Y find "$FIRST"
check "one box" is 1 boxes
check "50 more hand-offs while it is open" hand_over 50
check "the box counts them" wait_for $A11Y find "$FIRST"$'\n\n'"$(more_line 50)"
rss_before=$(rss_kib)
MORE=7500
check "$MORE more hand-offs while it is open" hand_over "$MORE"
check "the box counts them all" wait_for $A11Y find "$FIRST"$'\n\n'"$(more_line $((MORE + 50)))"
check "still one box" is 1 boxes
check "each logged, none shown" wait_for is $((MORE + 50)) not_shown
check "each hand-off logged" is $((MORE + 51)) count_line "Add Job: $MISSING"
growth=$(($(rss_kib) - rss_before))
echo "  resident memory grew by $growth KiB over $MORE errors"
check "memory stayed flat" test "$growth" -lt 8192
check "still running" still_running "$RUNNING"

check "OK pressed" $A11Y press OK
check "the box has gone" wait_for is 0 boxes
check "the next hand-off" hand_over 1
check "has a box of its own, by the first box's rule" wait_for $A11Y find "$FIRST"
check "one box again" is 1 boxes
check "and no line of its own" is $((MORE + 50)) not_shown

status=0
kill -TERM "$RUNNING"
wait_exit "$RUNNING" || status=$?
check "a stop signal ends the run with status 0, the box still open" test "$status" -eq 0
finish
