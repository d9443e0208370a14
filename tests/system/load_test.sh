#!/usr/bin/env bash
# The real program under load: 2,000 tickets waiting at start-up are all listed and their files
# locked; 500 forwarding starts in bursts while the user prints each list their job exactly once,
# and the print still ends whole.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT
log_count() { run_log | tr -d '\r' | grep -c -- "$1" || true; }
# Each distinct line matching PATTERN, counted: prints the lines that occur more than once.
log_repeats() { run_log | tr -d '\r' | grep -- "$1" | sort | uniq -d; }
mkdir -p "$APP/jobs" "$WORK/incoming"
# Each waiting job holds its two files open: allow what a desktop session allows by default where
# this machine allows fewer and lets root raise it.
hard=$(ulimit -Hn)
if [ "$hard" != unlimited ] && [ "$hard" -lt 524288 ]; then ulimit -Hn 524288 2>/dev/null || true; fi

# 2,000 tickets waiting: every one listed once, and every file held so that no other process can
# take it.
for i in $(seq 2000); do
  printf 'data %d' "$i" >"$APP/jobs/w$i.prn"
  printf 'file=%s\nname=Waiting %d\nprinter=none\n' "$APP/jobs/w$i.prn" "$i" >"$APP/jobs/w$i.prn.job"
done
start_running
all_listed() { [ "$(log_count '^Lock file successfully: w[0-9]*\.prn\.job$')" -eq 2000 ]; }
check "2,000 waiting: all listed" wait_long all_listed
check "2,000 waiting: each once" test "$(log_count '^Add Job: w[0-9]*\.prn\.job$')" -eq 2000
check "2,000 waiting: no job twice" test -z "$(log_repeats '^Add Job: ')"
check "2,000 waiting: every data file locked" \
  test "$(log_count "^Lock file successfully: $APP/jobs/w[0-9]*\.prn$")" -eq 2000
check "2,000 waiting: no lock failed" test "$(log_count '^Lock file error: ')" -eq 0
check "2,000 waiting: the locks hold against other processes" /usr/bin/python3 - "$APP/jobs" <<'PY'
import fcntl, os, sys
folder = sys.argv[1]
names = os.listdir(folder)
assert len(names) == 4000, len(names)
for name in names:
    with open(os.path.join(folder, name), "rb") as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            continue
        sys.exit(f"{name} was not locked")
PY
check "2,000 waiting: stops the orderly way" stopped_with_0
rm -rf "$APP/jobs" "$APP"/log/*.log
mkdir -p "$APP/jobs"

# 500 forwarding starts in bursts of 100 while a large job is sent to a stopped queue and then
# waits there, so the press is busy with it all the time.
cupsd_start
cupsd_add_queue cap
cupsdisable cap
xsession_start
a11y_start
for i in $(seq 500); do
  printf 'data %d' "$i" >"$WORK/incoming/f$i.prn"
  printf 'file=%s\nname=Forwarded %d\nprinter=cap\n' "$WORK/incoming/f$i.prn" "$i" \
    >"$WORK/incoming/f$i.prn.job"
done
DATA=$APP/jobs/big.prn
head -c 64M /dev/urandom >"$DATA"
SUM=$(sha256sum <"$DATA")
printf 'file=%s\nname=Big\nprinter=cap\n' "$DATA" >"$DATA.job"
start_running
check "the program is on the accessibility bus" wait_for $A11Y find "Job Big"
check "Print pressed through the bus" $A11Y press Print
sending() { [ -n "$(find "$CUPSD_DIR/tmp" "$CUPSD_DIR/spool" -type f -size +10M)" ]; }
check "the print is under way" wait_long sending
FORWARD_FAILED=0
for burst in 0 1 2 3 4; do
  pids=()
  for i in $(seq $((burst * 100 + 1)) $((burst * 100 + 100))); do
    "$APP/quillaven" "$WORK/incoming/f$i.prn.job" 2>>"$WORK/forward.err" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait_exit "$pid" || FORWARD_FAILED=$((FORWARD_FAILED + 1)); done
done
check "bursts: every forwarding start reports success" test "$FORWARD_FAILED" -eq 0
all_forwarded() {
  [ "$(log_count "^Lock file successfully: $WORK/incoming/f[0-9]*\.prn\.job$")" -eq 500 ]
}
check "bursts: all 500 listed" wait_long all_forwarded
check "bursts: each once" \
  test "$(log_count "^Add Job: $WORK/incoming/f[0-9]*\.prn\.job$")" -eq 500
check "bursts: no job twice" test -z "$(log_repeats '^Add Job: ')"
check "bursts: nothing refused or failed" \
  test "$(log_count '^Hand-off refused\|^Lock file error: ')" -eq 0
check "the print was still going on" test -e "$DATA"
cupsenable cap
check "the print ends, its files gone after printing" wait_long test ! -e "$DATA"
check "the print is whole" test "$(sha256sum <"$(cupsd_captured cap | head -1)")" = "$SUM"
check "stops the orderly way" stopped_with_0
[ "$FAILED" -eq 0 ] || { cat "$WORK/forward.err" "$WORK/running.out"; } >&2
finish
