#!/usr/bin/env bash
# Raw printing against a private CUPS scheduler: the bytes each queue receives, job names, the
# failure points with their messages and results, and that no abandoned job stays in a queue.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT
DRIVER=$BUILD/bench/print_raw_driver
JOBS=$WORK/jobs
mkdir -p "$JOBS"
export LC_ALL=C.UTF-8

cupsd_start
cupsd_add_queue cap
cupsd_add_queue refusing
cupsreject refusing
OUT=$CUPSD_DIR/out/cap

# make_job NAME SIZE [PRINTER [JOB-NAME]]: a data file of SIZE random bytes and its ticket.
make_job() {
  local data=$JOBS/$1
  head -c "$2" /dev/urandom >"$data"
  printf 'file=%s\r\nname=%s\r\nprinter=%s\r\n' "$data" "${4-Report}" "${3-cap}" >"$data.job"
}
# print NAME [OPTIONS...]: runs the driver on NAME's ticket; its lines go to $WORK/log, its
# status to STATUS.
print() {
  local name=$1
  shift
  STATUS=0
  "$DRIVER" "$@" "$JOBS/$name.job" >"$WORK/log" 2>"$WORK/err" || STATUS=$?
}
logged() { grep -qxF -- "$1" "$WORK/log"; }
captures() { find "$OUT" -name '*.data' | wc -l; }
has_captures() { [ "$(captures)" -ge "$1" ]; }
# Waits until the queue has captured N jobs in all; the newest one's files are then LAST.data
# and LAST.title.
captured() {
  wait_for has_captures "$1" || return 1
  LAST=$OUT/$(find "$OUT" -name '*.data' -printf '%f\n' | sort -n | tail -1 | cut -d. -f1)
}
nothing_pending() { [ -z "$(lpstat -o)" ]; }
cancels() { grep -c 'Cancel-Job successful-ok' "$CUPSD_DIR/log/access_log" || true; }
title_is() { cmp -s "$LAST.title" <(printf '%s' "$1"); }

# Bytes arrive unchanged, whatever their size and look.
n=0
for size in 65536 65537 $((100 * 1024 * 1024)); do
  make_job "s$size" "$size"
  print "s$size"
  n=$((n + 1))
  check "$size bytes: printed" test "$STATUS" -eq 0
  check "$size bytes: captured" captured "$n"
  check "$size bytes: identical" cmp -s "$LAST.data" "$JOBS/s$size"
done
printf '%%!PS-Adobe-3.0\n%%%%Pages: 1\nshowpage\n\x00\x1b%%-12345X' >"$JOBS/ps"
printf 'file=%s\nname=ps\nprinter=cap\n' "$JOBS/ps" >"$JOBS/ps.job"
print ps
n=$((n + 1))
check "no filter: PostScript-like data captured" captured "$n"
check "no filter: bytes as they were" cmp -s "$LAST.data" "$JOBS/ps"

# An empty file: CUPS takes no empty document, so nothing printed; that is said, and the job that
# could not be finished is cancelled.
make_job empty 0
before=$(cancels)
print empty
check "empty: result false" test "$STATUS" -eq 1
check "empty: said in the log" logged "ERROR: RAW file empty; the spooler takes no empty document."
check "empty: no other error logged" test "$(grep -c -i error "$WORK/log")" -eq 1
check "empty: job cancelled" test "$(cancels)" -eq $((before + 1))
check "empty: nothing held" nothing_pending
check "empty: nothing captured" test "$(captures)" -eq "$n"

# Two calls, two jobs, each the whole file.
make_job twice 70000
print twice --copies 2
n=$((n + 2))
check "two copies: printed" test "$STATUS" -eq 0
check "two copies: two jobs" captured "$n"
for data in $(find "$OUT" -name '*.data' -printf '%f\n' | sort -n | tail -2); do
  check "two copies: job $data identical" cmp -s "$OUT/$data" "$JOBS/twice"
done

# Document names: three trailing blanks kept; malformed UTF-8 gives no name at all.
name_case() {  # name_case WHAT JOB-NAME EXPECTED-TITLE
  make_job name 10 cap "$2"
  print name
  n=$((n + 1))
  check "name $1: printed" test "$STATUS" -eq 0
  check "name $1: captured" captured "$n"
  check "name $1: title" title_is "$3"
}
name_case "plain" "Report" "Report   "
name_case "accented" $'R\xc3\xa9sum\xc3\xa9' $'R\xc3\xa9sum\xc3\xa9   '
name_case "four-byte character" $'Printer \xf0\x9f\x96\xa8' $'Printer \xf0\x9f\x96\xa8   '
name_case "empty" "" "   "
name_case "malformed" $'\xe9t\xe9' "Untitled"
name_case "tab" $'a\tb' "a b   "
name_case "too long" "$(printf 'x%.0s' $(seq 300))" "$(printf 'x%.0s' $(seq 255))"
check "name: logged with its blanks" logged $'\tname: '"$(printf 'x%.0s' $(seq 300))   "

# Failure points: each with its one message, a false result, and nothing left in a queue.
fail_case() {  # fail_case WHAT PRINTER MESSAGE
  make_job fail 100 "$2"
  print fail
  check "$1: result false" test "$STATUS" -eq 1
  check "$1: message" logged "$3"
  check "$1: one error line" test "$(grep -ci error "$WORK/log")" -eq 1
  check "$1: nothing held" nothing_pending
}
fail_case "unknown printer" nosuch "Error: OpenPrinter()"
fail_case "empty printer name" "" "Error: OpenPrinter()"
fail_case "queue rejecting jobs" refusing "Error: StartDocPrinter()"

# A data file held by someone else: its lock fails and every copy reports it not open.
make_job held 100
exec {holder}<"$JOBS/held"
flock -x "$holder"
before=$(cancels)
print held --copies 2
check "lock failed: logged" logged "Lock file error: $JOBS/held"
check "lock failed: ticket still held" logged "Lock file successfully: $JOBS/held.job"
check "lock failed: result false" test "$STATUS" -eq 1
check "lock failed: not open, each copy" test "$(grep -cxF 'ERROR: RAW file not open.' "$WORK/log")" -eq 2
check "lock failed: empty jobs cancelled" test "$(cancels)" -eq $((before + 2))
check "lock failed: nothing held" nothing_pending
check "lock failed: nothing captured" test "$(captures)" -eq "$n"
exec {holder}<&-

# A write the spooler refuses part-way: the job is cancelled, never printed in part.
make_job partial $((1024 * 1024))
print partial --fail-write-after 200000
check "refused write: result false" test "$STATUS" -eq 1
check "refused write: message" logged "Error: WritePrinter()"
check "refused write: nothing held" nothing_pending
sleep 0.5
check "refused write: nothing captured" test "$(captures)" -eq "$n"

# The scheduler goes away in the middle of a document: a false result, not a killed program.
make_job lost $((100 * 1024 * 1024))
"$DRIVER" --pause-after 1048576 "$WORK/gate" "$JOBS/lost.job" >"$WORK/log" 2>"$WORK/err" &
driver=$!
CHILDREN+=("$driver")
wait_for test -e "$WORK/gate.paused"
cupsd_stop
touch "$WORK/gate"
STATUS=0
wait_exit "$driver" || STATUS=$?
check "scheduler lost: result false, no signal" test "$STATUS" -eq 1
check "scheduler lost: one error line" test "$(grep -ci error "$WORK/log")" -eq 1

# No scheduler at all: the open step fails.
make_job down 100
print down
check "no scheduler: result false" test "$STATUS" -eq 1
check "no scheduler: message" logged "Error: OpenPrinter()"

finish
