#!/usr/bin/env bash
# The real program printing through a private CUPS scheduler, driven as a screen reader would: the
# panel shows a stopped printer, Print hands both copies over and the panel waits with them, and a
# stop signal while they wait leaves them with the scheduler, which prints them once the printer
# is started; the job's files are kept, so nothing is lost and nothing prints twice unasked.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

cupsd_start
cupsd_add_queue cap
cupsdisable cap
xsession_start
a11y_start

DATA=$APP/jobs/a.prn
mkdir -p "$APP/jobs"
head -c 300000 /dev/urandom >"$DATA"
printf 'file=%s\nname=Labels\nprinter=cap\ncopies=2\n' "$DATA" >"$DATA.job"
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "the program is on the accessibility bus" wait_for $A11Y find Jobs
check "the panel shows the stopped printer" wait_for $A11Y find "Printer stopped, accepting jobs"
check "Print pressed through the bus" $A11Y press Print
queued() { [ "$(lpstat -o cap | wc -l)" -eq 2 ]; }
check "both copies wait in the stopped queue" wait_for queued
check "the panel says they wait" \
  wait_for $A11Y find "Sent; waiting for the printer to print 2 of 2 copies"
check "its files wait with them" test -e "$DATA" -a -e "$DATA.job"

check "the program ends the orderly way" stopped_with_0
check "the copies stay in the queue" queued
check "no cancel was asked for" bash -c '! grep -q Cancel-Job "$1"' _ "$CUPSD_DIR/log/access_log"
check "leaving them is logged" log_has_line "Print left with the spooler: $DATA"
after_leaving() { run_log | tr -d '\r' | sed -n "/^Print left with the spooler: /,\$p"; }
check "before the panel lets its files go" \
  test "$(after_leaving)" = "$(printf 'Print left with the spooler: %s\nUnlock file %s\nUnlock file a.prn.job' "$DATA" "$DATA")"
check "nothing is cancelled in the log" bash -c '! grep -q "^Print cancelled" "$1"/log/*.log' _ "$APP"
check "the job's files are kept" test -e "$DATA" -a -e "$DATA.job"
cupsenable cap
printed_twice() { [ "$(cupsd_captured cap | wc -l)" -eq 2 ]; }
check "the printer started, both copies print" wait_for printed_twice
check "each whole" bash -c 'for f in $(find "$1" -name "*.data"); do cmp -s "$f" "$2" || exit 1; done' \
  _ "$CUPSD_DIR/out/cap" "$DATA"
finish
