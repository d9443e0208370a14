#!/usr/bin/env bash
# The real program printing through a private CUPS scheduler, driven as a screen reader would: the
# panel shows a stopped printer, Print hands the job over and the panel waits with it, and a stop
# signal while the job waits cancels it in the queue, logs it and keeps the job's files.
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
printf 'file=%s\nname=Labels\nprinter=cap\n' "$DATA" >"$DATA.job"
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "the program is on the accessibility bus" wait_for $A11Y find Jobs
check "the panel shows the stopped printer" wait_for $A11Y find "Printer stopped, accepting jobs"
check "Print pressed through the bus" $A11Y press Print
queued() { [ -n "$(lpstat -o cap)" ]; }
check "the job waits in the stopped queue" wait_for queued
check "the panel says it waits" \
  wait_for $A11Y find "Sent; waiting for the printer to print 1 of 1 copies"
check "its files wait with it" test -e "$DATA" -a -e "$DATA.job"

check "the program ends the orderly way" stopped_with_0
check "the job is cancelled in the queue" test -z "$(lpstat -o)"
check "the cancel is logged" log_has_line "Print cancelled: $DATA"
after_cancel() { run_log | tr -d '\r' | sed -n "/^Print cancelled: /,\$p"; }
check "before the panel lets its files go" \
  test "$(after_cancel)" = "$(printf 'Print cancelled: %s\nUnlock file %s\nUnlock file a.prn.job' "$DATA" "$DATA")"
check "the job's files are kept" test -e "$DATA" -a -e "$DATA.job"
check "nothing was printed" test -z "$(find "$CUPSD_DIR/out/cap" -name '*.data')"
finish
