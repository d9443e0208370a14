#!/usr/bin/env bash
# The program's end while the print service is frozen in the middle of many presses: Print on 20
# jobs of 3 copies each, the scheduler frozen (SIGSTOP) a moment later, then SIGTERM. The end keeps
# its bound with status 0, the run log says what became of every job, every job is either printed
# whole or still on disk with its ticket, and a start right after the end lists every job left.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

# The program promises about 3 s to its end; the limit leaves room for a busy machine and still
# catches a second wait of 2.5 s after the first.
LIMIT_MS=${END_LIMIT_MS:-5000}
JOBS=20

cupsd_start
cupsd_add_queue cap
# A screen tall enough for every panel, so each Print can be pressed.
XSESSION_SCREEN=1024x1900x24 xsession_start
a11y_start

mkdir -p "$APP/jobs"
head -c 3000000 /dev/urandom >"$WORK/bytes"
for i in $(seq -w 1 "$JOBS"); do
  DATA=$APP/jobs/r$i.prn
  { echo "job r$i"; cat "$WORK/bytes"; } >"$DATA"
  printf 'file=%s\nname=r%s\nprinter=cap\ncopies=3\n' "$DATA" "$i" >"$DATA.job"
done

start_program() {
  : >"$WORK/running.out"  # what an earlier instance wrote is never read as this one's
  "$APP/quillaven" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  CHILDREN+=("$RUNNING")
}
start_program
check "the program is on the accessibility bus" wait_for $A11Y find Jobs
check "the window is made tall" wait_for bash -c \
  'source "$1"; id=$(main_window) && xdotool windowsize "$id" 1000 1850' _ \
  "$(dirname "$0")/xsession.sh"
every_printer_idle() {
  /usr/bin/python3 - "$JOBS" <<'PY'
import sys, pyatspi
app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "quillaven")
def walk(n):
    yield n
    for c in n:
        if c is not None:
            yield from walk(c)
shown = [n for n in walk(app) if n.name == "Printer idle, accepting jobs"
         and n.getState().contains(pyatspi.STATE_SHOWING)]
sys.exit(0 if len(shown) >= int(sys.argv[1]) else 1)
PY
}
check "every panel is shown with its printer" wait_for every_printer_idle

# Every Print at once, through one connection to the accessibility bus.
press_every_print() {
  /usr/bin/python3 - "$JOBS" <<'PY'
import sys, pyatspi
app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "quillaven")
def walk(n):
    yield n
    for c in n:
        if c is not None:
            yield from walk(c)
buttons = [n for n in walk(app) if n.name == "Print" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON
           and n.getState().contains(pyatspi.STATE_SHOWING)]
for button in buttons:
    button.queryAction().doAction(0)
sys.exit(0 if len(buttons) >= int(sys.argv[1]) else 1)
PY
}
check "Print pressed on all $JOBS jobs" press_every_print
sleep 0.3
cupsd_freeze
sleep 0.5
START=$(now_ms)
check "the end: status 0" stopped_with_0
END_MS=$(since "$START")
echo "END_MS=$END_MS"
check "the end: within the bound (took $END_MS ms)" test "$END_MS" -lt "$LIMIT_MS"

# What the run log says of each job, and what is on disk.
FIRST_LOG=$(ls "$APP"/log/*.log)
outcome() {
  tr -d '\r' <"$FIRST_LOG" | grep -qE "^(Print left with the spooler|Print cancelled|Print left running|Print outcome unknown|Print aborted by the printer|Print cancelled in the queue): $1\$"
}
LEFT=()
for i in $(seq -w 1 "$JOBS"); do
  DATA=$APP/jobs/r$i.prn
  if [ -e "$DATA" ]; then
    check "r$i: still on disk with its ticket" test -e "$DATA.job"
    check "r$i: its outcome is logged" outcome "$DATA"
    check "r$i: its files were freed" log_has_line "Unlock file r$i.prn.job"
    LEFT+=("$i")
  else
    check "r$i: printed, so its ticket went too" test ! -e "$DATA.job"
  fi
done
echo "${#LEFT[@]} of $JOBS jobs left on disk"

# A start right after the end, the scheduler still frozen: every job left is listed again.
rm -f "$WORK/running.out"
start_program
second_log() { ls "$APP"/log/*.log | grep -vxF "$FIRST_LOG"; }
listed_all() {
  local log
  log=$(second_log) || return 1
  for i in "${LEFT[@]}"; do
    tr -d '\r' <"$log" | grep -qxF "Lock file successfully: r$i.prn.job" || return 1
  done
}
check "restart: every job left is listed, its files locked" wait_for listed_all
check "restart: no ticket failed to open" \
  bash -c '! tr -d "\r" <"$1" | grep -q "^Cannot open file"' _ "$(second_log)"
check "restart: no error on its output" test ! -s "$WORK/running.out"
check "restart: ends with status 0" stopped_with_0

# The scheduler answers again: what it prints of a job is whole, and a job printed is one whose
# files went; nothing created at the end and left empty stays in the queue.
cupsd_thaw
# lpstat -o: "cap-ID USER SIZE DATE"; a job of size 0 has no document.
documents_printed() { ! lpstat -o cap 2>/dev/null | awk '$3 > 0 { found = 1 } END { exit !found }'; }
check "the copies left with the scheduler are printed" wait_long documents_printed
whole_prints() {
  local f i
  for f in $(cupsd_captured cap); do
    i=$(head -1 "$f" | sed 's/^job r//')
    cmp -s "$f" "$APP/jobs/r$i.prn" 2>/dev/null && continue
    { echo "job r$i"; cat "$WORK/bytes"; } | cmp -s - "$f" || return 1
  done
}
check "every copy printed is whole" whole_prints
for i in $(seq -w 1 "$JOBS"); do
  [ -e "$APP/jobs/r$i.prn" ] && continue
  copies=$(for f in $(cupsd_captured cap); do head -1 "$f"; done | grep -cx "job r$i" || true)
  check "r$i: printed 3 times (printed $copies)" test "$copies" -ge 3
done
# A job whose creation the frozen scheduler received but never answered cannot be named in a
# cancel: it waits without a document until the scheduler's own time-out (see the README).
echo "jobs left without a document: $(lpstat -o cap 2>/dev/null | wc -l)"
[ "$FAILED" -eq 0 ] || { tr -d '\r' <"$FIRST_LOG" | tail -60; lpstat -o 2>/dev/null; } >&2
finish
