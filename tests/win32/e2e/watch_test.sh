#!/usr/bin/env bash
# The watch of jobs\ in the Windows program end to end, for what Wine's change notification leaves
# out: a data file a Windows program holds open for seconds after its last write (Wine tells
# nothing at its close) is listed once closed with nothing else changing in the folder; five
# tickets renamed in within moments are listed in the scan's order; a ticket whose name the ANSI
# code page cannot spell is said in the run log.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
JOBS=$APP/jobs
mkdir -p "$JOBS"
printf 'WatchJobs=true\r\n' >"$APP/quillaven.cfg"
start_program
check "the watch is logged" wait_for log_has_line "Watching the jobs folder: $(winpath "$JOBS/")"

# A ticket renamed in for a data file that a Windows program writes and holds open for 4 s after
# its last write, then closes; nothing else changes in jobs\ meanwhile.
ticket=$(printf 'file=%s\r\nname=held\r\nprinter=cap\r\n' "$(winpath "$JOBS/held.prn")")
printf '%s\n' "$ticket" >"$JOBS/.held.tmp"
"$QUILLAVEN_WINE" "$BUILD/tests/slow_writer.exe" "$(winpath "$JOBS/held.prn")" 4000 \
  "the data of a job held open" </dev/null >"$WORK/slow_writer.out" &
WRITER=$!
CHILDREN+=("$WRITER")
writer_opened() { [ -e "$JOBS/held.prn" ]; }
check "the writer has the data file open" wait_for writer_opened
mv "$JOBS/.held.tmp" "$JOBS/held.prn.job"
# Until the writer says it has closed the data file (its process may take longer to end).
not_listed_while_held() {
  local listed="^Add Job: .*held\.prn\.job"
  while still_running "$WRITER" && ! grep -q '^closed' "$WORK/slow_writer.out"; do
    # Seen listed, and still not said closed after that: listed while it was held.
    if run_log | tr -d '\r' | grep -q "$listed" && ! grep -q '^closed' "$WORK/slow_writer.out"; then
      echo "listed before the writer said closed" >&2
      return 1
    fi
    sleep 0.1
  done
  grep -q '^closed' "$WORK/slow_writer.out" || { echo "the writer ended without closing" >&2; return 1; }
}
check "not listed while its data file is held" not_listed_while_held
check "listed once its data file is closed, nothing else changing" \
  wait_until 15 log_has_line "Add Job: $(winpath "$JOBS/held.prn.job")"

# Five tickets renamed in within moments, against the scan's order, each with its data file there.
for n in 1 2 3 4 5; do
  head -c 300 /dev/urandom >"$JOBS/e$n.prn"
  printf 'file=%s\r\nname=e%s\r\nprinter=cap\r\n' "$(winpath "$JOBS/e$n.prn")" "$n" >"$JOBS/.e$n.tmp"
done
# A few milliseconds apart, as a producer's renames come: Wine tells them in several reads.
python3 - "$JOBS" <<'PY'
import os, sys, time
for n in (4, 5, 3, 2, 1):
    os.rename(os.path.join(sys.argv[1], ".e%d.tmp" % n), os.path.join(sys.argv[1], "e%d.prn.job" % n))
    time.sleep(0.003)
PY
all_five() { [ "$(run_log | tr -d '\r' | grep -c '^Add Job: .*\\e[1-5]\.prn\.job$')" -eq 5 ]; }
check "the five are listed" wait_for all_five
order=$(run_log | tr -d '\r' | sed -n 's/^Add Job: .*\\\(e[1-5]\)\.prn\.job$/\1/p' | tr '\n' ' ')
check "in the scan's order (listed: $order)" test "$order" = "e1 e2 e3 e4 e5 "

# A ticket and its data file named in a script the ANSI code page lacks.
printf 'file=x\r\n' >"$JOBS/.u.tmp"
mv "$JOBS/.u.tmp" "$JOBS/日本.prn.job"
check "the ticket the watch passed over is said in the run log" wait_for log_has_line \
  "Jobs folder watch: passed over ??.prn.job: its name has characters outside the system's ANSI code page; rename or remove it before the next start"
rm -f "$JOBS/日本.prn.job"

drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
show_failure_context
finish
