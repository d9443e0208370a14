#!/usr/bin/env bash
# The unattended station of the Windows program end to end: "Watch the jobs folder" and "Print new
# jobs at once" set in quillaven.cfg and shown ticked; a burst of tickets dropped into jobs\ (half
# written in place, half renamed in) all print once, whole, in order per printer, and their files
# go; a ticket written slowly by a Windows program is listed only once closed; the folder removed
# and made again is logged and watched again; a printer that rejects jobs keeps its job and the
# next jobs print.
source "$(dirname "$0")/lib.sh"
source "$E2E_HERE/../../system/unattended_checks.sh"
BURST=${QUILLAVEN_E2E_BURST:-200}
PRINTERS=(cap1 cap2 cap3 cap4)

e2e_display
e2e_printers "${PRINTERS[@]}" rej
cupsreject rej
e2e_prefix
e2e_app
JOBS=$APP/jobs
mkdir -p "$JOBS" "$WORK/sent"
printf 'WatchJobs=true\r\nAutoPrint=true\r\n' >"$APP/quillaven.cfg"
start_program
check "the watch is logged" wait_for log_has_line "Watching the jobs folder: $(winpath "$JOBS/")"
check "the Settings tab selected" drive tab Settings "$MAIN" SysTabControl32#200
check "Watch the jobs folder is ticked" \
  wait_for ticked "$MAIN" TTabSheet:Settings "Button:Watch the jobs folder"
check "Print new jobs at once is ticked" \
  wait_for ticked "$MAIN" TTabSheet:Settings "Button:Print new jobs at once"

# drop N PRINTER HOW: job N, its data first and its ticket last, written in place or renamed in.
drop() {
  local data=$JOBS/$1.prn ticket
  head -c $((500 + $1 * 13)) /dev/urandom >"$WORK/sent/$1"
  ticket=$(printf 'file=%s\r\nname=%s\r\nprinter=%s\r\ncopies=1\r' "$(winpath "$data")" "$1" "$2")
  if [ "$3" = in-place ]; then
    cp "$WORK/sent/$1" "$data"
    printf '%s\n' "$ticket" >"$data.job"
  else
    cp "$WORK/sent/$1" "$JOBS/.$1.tmp"
    printf '%s\n' "$ticket" >"$JOBS/.$1.job.tmp"
    mv "$JOBS/.$1.tmp" "$data"
    mv "$JOBS/.$1.job.tmp" "$data.job"
  fi
}
at_least() { [ "$(captured "$1")" -ge "$2" ]; }
folder_empty() { [ -z "$(ls -A "$JOBS")" ]; }
per_printer=$((BURST / 4))

for n in $(seq 1 "$BURST"); do
  how=in-place
  [ $((n % 2)) -eq 0 ] && how=renamed
  drop "$n" "${PRINTERS[$((n % 4))]}" "$how"
done
for printer in "${PRINTERS[@]}"; do
  check "printer $printer printed its $per_printer jobs" wait_until 600 at_least "$printer" "$per_printer"
done
check "the jobs' files are all deleted" wait_for folder_empty
listed=$(run_log | tr -d '\r' | grep -c "^Add Job: .*\\\\[0-9]*\.prn\.job$" || true)
check "each job was listed once ($listed listings)" test "$listed" -eq "$BURST"
for printer in "${PRINTERS[@]}"; do
  check "printer $printer: each job once, whole, in the order listed" \
    printed_in_listed_order "$printer" "$(winpath "$JOBS/")"
done

# A ticket written slowly by a Windows program that holds it open: listed only once closed.
head -c 3000 /dev/urandom >"$JOBS/slow.prn"
cp "$JOBS/slow.prn" "$WORK/sent/slow"
"$QUILLAVEN_WINE" "$BUILD/tests/slow_writer.exe" "$(winpath "$JOBS/slow.prn.job")" 500 \
  "file=$(winpath "$JOBS/slow.prn")" "name=slow" "printer=cap1" "copies=1" </dev/null \
  >"$WORK/slow_writer.out" &
WRITER=$!
CHILDREN+=("$WRITER")
# Until the writer says it has closed the ticket (its process may take longer to end).
not_listed_while_written() {
  while still_running "$WRITER" && ! grep -q '^closed' "$WORK/slow_writer.out"; do
    # Seen listed, and still not said closed after that: listed while it was being written.
    if run_log | grep -q 'slow\.prn\.job' && ! grep -q '^closed' "$WORK/slow_writer.out"; then
      echo "listed before the writer said closed (its output: '$(cat "$WORK/slow_writer.out" 2>/dev/null)')" >&2
      return 1
    fi
    sleep 0.1
  done
  return 0
}
check "a ticket still being written is not listed" not_listed_while_written
check "once closed it is listed" wait_for log_has_line "Add Job: $(winpath "$JOBS/slow.prn.job")"
check "and printed" wait_for at_least cap1 $((per_printer + 1))

# The folder removed and made again.
rm -rf "$JOBS"
check "the folder's removal is logged" wait_for log_has_line \
  "Jobs folder removed: $(winpath "$JOBS/"); its tickets are listed once it is made again"
mkdir "$JOBS"
check "its return is logged" \
  wait_for log_has_line "Jobs folder made again: $(winpath "$JOBS/"); listing it"
drop 1001 cap2 renamed
check "a ticket arriving afterwards is listed" \
  wait_for log_has_line "Add Job: $(winpath "$JOBS/1001.prn.job")"
check "and printed" wait_for at_least cap2 $((per_printer + 1))

# A printer that rejects jobs: its jobs stay with their files, the next jobs print.
drop 2000 rej in-place
drop 2001 rej renamed
drop 2002 cap3 in-place
check "the job after them prints" wait_for at_least cap3 $((per_printer + 1))
check "both rejected jobs were listed" \
  wait_for log_has_line "Add Job: $(winpath "$JOBS/2001.prn.job")"
check "their files are kept" bash -c 'sleep 2; test -e "$1/2000.prn.job" -a -e "$1/2001.prn.job"' _ "$JOBS"
check "nothing reached the rejecting printer" test "$(captured rej)" -eq 0

drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
check "the failed jobs' files are still there" test -e "$JOBS/2000.prn.job" -a -e "$JOBS/2001.prn.job"
show_failure_context
finish
