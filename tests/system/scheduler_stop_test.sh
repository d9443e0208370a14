#!/usr/bin/env bash
# The print scheduler stopped in the middle of a 1 GiB print by the real program: the failure is
# logged, the job's files and its panel stay, nothing half-sent is printed, and once the scheduler
# is back a second Print prints the whole file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

cupsd_start
cupsd_add_queue cap
xsession_start
a11y_start

DATA=$APP/jobs/big.prn
mkdir -p "$APP/jobs"
head -c 1G /dev/urandom >"$DATA"
SUM=$(sha256sum <"$DATA")
printf 'file=%s\nname=Big\nprinter=cap\n' "$DATA" >"$DATA.job"
cp "$DATA.job" "$WORK/ticket.before"
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "the program is on the accessibility bus" wait_for $A11Y find "Job Big"
check "the panel sees the printer" wait_for $A11Y find "Printer idle, accepting jobs"
check "Print pressed through the bus" $A11Y press Print

# Stopped once a good part of the file has reached the scheduler (which gathers a document in its
# temporary folder), long before all of it.
spooled_mib() {
  local size
  size=$(find "$CUPSD_DIR/tmp" "$CUPSD_DIR/spool" -type f -printf '%s\n' 2>/dev/null |
    sort -n | tail -1)
  echo $((${size:-0} / 1048576))
}
under_way() { [ "$(spooled_mib)" -ge 100 ]; }
check "the print is under way" wait_long under_way
AT_STOP=$(spooled_mib)
cupsd_stop
check "the scheduler was stopped before the end" test "$AT_STOP" -lt 1000

check "the panel says printing failed" \
  wait_long $A11Y find "Printing failed: see the run log. The job's files are kept."
check "the failure is logged" log_has_line "Error: WritePrinter()"
check "the panel stays" $A11Y find "Job Big"
check "the data file stays, whole" test "$(sha256sum <"$DATA")" = "$SUM"
check "the ticket stays, whole" cmp -s "$DATA.job" "$WORK/ticket.before"
check "the program goes on" kill -0 "$RUNNING"

cupsd_launch
check "the panel sees the printer again" wait_long $A11Y find "Printer idle, accepting jobs"
check "Print pressed again" $A11Y press Print
# Printed to the end: the job's files go, as "Delete afte printing" is ticked.
check "the second print completes" wait_long test ! -e "$DATA" -a ! -e "$DATA.job"
check "one document was printed" test "$(cupsd_captured cap | wc -l)" -eq 1
check "and it is the whole file" test "$(sha256sum <"$(cupsd_captured cap | head -1)")" = "$SUM"

check "the program ends the orderly way" stopped_with_0
[ "$FAILED" -eq 0 ] || { run_log | tail -30; cat "$WORK/running.out"; } >&2
finish
