#!/usr/bin/env bash
# A print service that stops answering (a private cupsd frozen with SIGSTOP, as a hung scheduler
# looks to its clients) never hangs the real program: start-up, the printer's state, a copy whose
# sending stalls, Cancel and the program's end each take a bounded time; and once the scheduler
# answers again, nothing half-sent is printed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

# The program promises 3 s to a shown window and to its end, and 2 s to a cancelled press; the
# limits below leave room for a busy machine and still catch a wait on the scheduler, which
# lasts minutes or for ever.
LIMIT_MS=10000

cupsd_start
cupsd_add_queue cap
xsession_start
a11y_start

# A large data file that costs no disk: it is still being sent when the scheduler freezes.
DATA=$APP/jobs/big.prn
mkdir -p "$APP/jobs"
truncate -s 4G "$DATA"
printf 'file=%s\nname=Big\nprinter=cap\n' "$DATA" >"$DATA.job"
cp "$DATA.job" "$WORK/ticket.before"

# --- Start-up with the scheduler frozen: the window and the job come at once, the printer
# report says the enumeration failed, and the panel says the service does not answer.
cupsd_freeze
START=$(now_ms)
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "frozen start-up: the job's panel is on screen" wait_for $A11Y find "Job Big"
STARTUP_MS=$(since "$START")
check "frozen start-up: within the bound (took $STARTUP_MS ms)" test "$STARTUP_MS" -lt "$LIMIT_MS"
check "frozen start-up: the enumeration failure is logged" log_has_line "EnumPrinters failed: 1282"
check "frozen start-up: no printer list" bash -c '! grep -q "^Found Printers:" "$1"/log/*.log' _ "$APP"
check "frozen start-up: the panel says the service does not answer" \
  wait_for $A11Y find "The print service does not answer"
cupsd_thaw
check "thawed: the panel sees the printer" wait_for $A11Y find "Printer idle, accepting jobs"

# Prints the job and freezes the scheduler once a good part of the copy has reached it.
print_until_frozen() {
  touch "$WORK/marker"
  $A11Y press Print || return 1
  wait_for under_way || return 1
  cupsd_freeze
}
under_way() {
  [ -n "$(find "$CUPSD_DIR/tmp" "$CUPSD_DIR/spool" -type f -newer "$WORK/marker" -size +20M)" ]
}

# --- A copy whose sending stalls fails as a failed write does: logged, files and panel kept.
check "stall: frozen while the copy is sent" print_until_frozen
check "stall: the panel says printing failed" \
  wait_for $A11Y find "Printing failed: see the run log. The job's files are kept."
check "stall: the failed write is logged" log_has_line "Error: WritePrinter()"
check "stall: the panel stays" $A11Y find "Job Big"
check "stall: the files stay" cmp -s "$DATA.job" "$WORK/ticket.before"
check "stall: the data file stays" test -e "$DATA"
cupsd_thaw
check "stall: the printer answers again" wait_for $A11Y find "Printer idle, accepting jobs"

# --- Cancel while the scheduler is frozen ends the press at once.
check "cancel: frozen while the copy is sent" print_until_frozen
START=$(now_ms)
check "cancel: Cancel pressed" $A11Y press Cancel
check "cancel: the panel says cancelled" \
  wait_for $A11Y find "Printing cancelled. The job's files are kept."
CANCEL_MS=$(since "$START")
check "cancel: within the bound (took $CANCEL_MS ms)" test "$CANCEL_MS" -lt "$LIMIT_MS"
check "cancel: logged" log_has_line "Print cancelled: $DATA"
cupsd_thaw
check "cancel: the printer answers again" wait_for $A11Y find "Printer idle, accepting jobs"

# --- The program's end while the scheduler is frozen mid-copy: bounded, settings saved,
# status 0, the job's files kept.
check "end: frozen while the copy is sent" print_until_frozen
rm -f "$APP/quillaven.cfg"
START=$(now_ms)
check "end: ends with status 0" stopped_with_0
END_MS=$(since "$START")
check "end: within the bound (took $END_MS ms)" test "$END_MS" -lt "$LIMIT_MS"
check "end: the settings are saved" test -e "$APP/quillaven.cfg"
check "end: the copy being sent is cancelled" \
  test "$(run_log | tr -d '\r' | grep -c "^Print cancelled: $DATA$")" -eq 2
check "end: the files stay" test -e "$DATA" -a -e "$DATA.job"

# --- The scheduler answers again: none of the three half-sent copies is printed.
cupsd_thaw
# A cancelled job is listed with the ended ones (lpstat -W completed) as a printed one is: only
# the capturing queue tells them apart.
sleep 5  # long enough for the scheduler to read what was waiting for it and act on it
check "thawed: nothing half-sent was printed" test -z "$(cupsd_captured cap)"
[ "$FAILED" -eq 0 ] || { run_log | tail -40; cat "$WORK/running.out"; } >&2
finish
