#!/usr/bin/env bash
# The unattended station: the real program with "Watch the jobs folder" and "Print new jobs at
# once" set, a private CUPS scheduler, and producers dropping tickets into the jobs folder while
# it runs: a burst written in place and renamed in, a ticket written slowly, the folder removed
# and made again, tickets made as links, the folder made again as a link, a printer that rejects
# jobs, and tickets that can never be complete.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
source "$(dirname "$0")/unattended_checks.sh"
trap 'cupsd_cleanup; cleanup' EXIT

PRINTERS=(cap1 cap2 cap3 cap4)
cupsd_start
for printer in "${PRINTERS[@]}"; do cupsd_add_queue "$printer"; done
cupsd_add_queue rej
cupsreject rej
JOBS=$APP/jobs
mkdir -p "$JOBS" "$WORK/sent"
printf 'WatchJobs=true\nAutoPrint=true\n' >"$APP/quillaven.cfg"
start_running
check "the watch is logged" wait_for log_has_line "Watching the jobs folder: $JOBS/"

# drop N PRINTER HOW: job N for PRINTER, its data first and its ticket last, written in place or
# under a temporary name and renamed in; a copy of its bytes is kept in $WORK/sent.
drop() {
  local data=$JOBS/$1.prn
  head -c $((1000 + $1 * 37)) /dev/urandom >"$WORK/sent/$1"
  local ticket
  ticket=$(printf 'file=%s\nname=%s\nprinter=%s\ncopies=1\n' "$data" "$1" "$2")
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
captured_count() { cupsd_captured "$1" | wc -l; }
all_captured() {  # all_captured PRINTER COUNT
  [ "$(captured_count "$1")" -ge "$2" ]
}
folder_empty() { [ -z "$(ls -A "$JOBS")" ]; }

# The burst: 200 jobs over four printers, every other one renamed in.
for n in $(seq 1 200); do
  how=in-place
  [ $((n % 2)) -eq 0 ] && how=renamed
  drop "$n" "${PRINTERS[$((n % 4))]}" "$how"
done
for printer in "${PRINTERS[@]}"; do
  check "printer $printer printed its 50 jobs" wait_long all_captured "$printer" 50
done
check "the jobs' files are all deleted" wait_for folder_empty
listed=$(run_log | tr -d '\r' | grep -c "^Add Job: $JOBS/[0-9]*\.prn\.job$" || true)
check "each job was listed once (200 listings)" test "$listed" -eq 200

# Every job printed once, whole, and in the order listed, printer by printer.
for printer in "${PRINTERS[@]}"; do
  check "printer $printer: each job once, whole, in the order listed" \
    printed_in_listed_order "$printer" "$JOBS/"
done
check "nothing failed" bash -c '! grep -q "^Print\(ing\)\? failed\|Error\." "$1"/log/*.log' _ "$APP"

# A ticket written slowly is listed only once its writer has closed it.
head -c 5000 /dev/urandom >"$WORK/sent/slow"
cp "$WORK/sent/slow" "$JOBS/slow.prn"
exec 3>"$JOBS/slow.prn.job"
for part in "file=$JOBS/slow.prn" "name=slow" "printer=cap1" "copies=1"; do
  printf '%s\n' "$part" >&3
  sleep 0.5
done
check "a ticket still being written is not listed" bash -c '! grep -q "slow.prn.job" "$1"/log/*.log' _ "$APP"
exec 3>&-
check "once closed it is listed" wait_for log_has_line "Add Job: $JOBS/slow.prn.job"
check "and printed" wait_for all_captured cap1 51

# The folder removed and made again: said in the run log, and what arrives afterwards is listed.
rm -rf "$JOBS"
check "the folder's removal is logged" \
  wait_for log_has_line "Jobs folder removed: $JOBS/; its tickets are listed once it is made again"
mkdir "$JOBS"
check "its return is logged" wait_for log_has_line "Jobs folder made again: $JOBS/; listing it"
drop 201 cap2 renamed
check "a ticket arriving afterwards is listed" wait_for log_has_line "Add Job: $JOBS/201.prn.job"
check "and printed" wait_for all_captured cap2 51

# Tickets made as links to tickets written in another folder: a symbolic link, a second name of
# the file, and a symbolic link to one still being written there, listed once its writer has
# closed it. Each prints; printing takes the link away and leaves the file it led to.
OUTSIDE=$WORK/outside
mkdir -p "$OUTSIDE"
linked_job() {  # linked_job N PRINTER soft|hard: job N's data in the jobs folder, its ticket linked in
  local data=$JOBS/$1.prn
  head -c $((1000 + $1 * 37)) /dev/urandom >"$WORK/sent/$1"
  cp "$WORK/sent/$1" "$data"
  printf 'file=%s\nname=%s\nprinter=%s\ncopies=1\n' "$data" "$1" "$2" >"$OUTSIDE/$1.ticket"
  if [ "$3" = soft ]; then ln -s "$OUTSIDE/$1.ticket" "$data.job"; else ln "$OUTSIDE/$1.ticket" "$data.job"; fi
}
linked_job 205 cap2 soft
check "a ticket made as a symbolic link is listed" wait_for log_has_line "Add Job: $JOBS/205.prn.job"
check "and printed" wait_for all_captured cap2 52
linked_job 209 cap2 hard
check "a ticket made as a second name is listed" wait_for log_has_line "Add Job: $JOBS/209.prn.job"
# said_of N: after a failed check, what the watch said of job N and the files' numbers, to find why.
said_of() {
  log_has_line "Add Job: $JOBS/$1.prn.job" && return 0
  run_log | tr -d '\r' | grep -a "$1" >&2 || true
  ls -liL "$JOBS" "$OUTSIDE" >&2
}
said_of 209
check "and printed" wait_for all_captured cap2 53
head -c 3000 /dev/urandom >"$WORK/sent/213"
cp "$WORK/sent/213" "$JOBS/213.prn"
exec 4>"$OUTSIDE/213.ticket"
ln -s "$OUTSIDE/213.ticket" "$JOBS/213.prn.job"
printf 'file=%s\nname=213\nprinter=cap2\ncopies=1\n' "$JOBS/213.prn" >&4
check "a linked ticket still being written is not listed" \
  bash -c '! grep -q "213.prn.job" "$1"/log/*.log' _ "$APP"
exec 4>&-
check "once closed where it lies it is listed" wait_for log_has_line "Add Job: $JOBS/213.prn.job"
said_of 213
check "and printed" wait_for all_captured cap2 54
check "the linked tickets' own files are left" \
  test -s "$OUTSIDE/205.ticket" -a -s "$OUTSIDE/209.ticket" -a -s "$OUTSIDE/213.ticket"

# The folder replaced by a link to another folder: watched again there.
log_count() { run_log | tr -d '\r' | grep -cxF -- "$1" || true; }
REMOVED="Jobs folder removed: $JOBS/; its tickets are listed once it is made again"
MADE_AGAIN="Jobs folder made again: $JOBS/; listing it"
mkdir -p "$WORK/other-jobs"
rm -rf "$JOBS"
ln -s "$WORK/other-jobs" "$JOBS"
logged_twice() { [ "$(log_count "$1")" -ge 2 ]; }
check "the folder's removal is logged again" wait_for logged_twice "$REMOVED"
check "its return as a link is logged" wait_for logged_twice "$MADE_AGAIN"
drop 217 cap2 renamed
check "a ticket arriving in the linked folder is listed" wait_for log_has_line "Add Job: $JOBS/217.prn.job"
check "and printed" wait_for all_captured cap2 55

# A printer that rejects jobs: the job stays with its files, and the jobs after it print.
drop 300 rej in-place
drop 301 rej renamed
drop 302 cap3 in-place
check "the job after them prints" wait_for all_captured cap3 51
failed_twice() { [ "$(run_log | grep -c 'rej' || true)" -ge 2 ]; }
check "both rejected jobs were tried" wait_for log_has_line "Add Job: $JOBS/301.prn.job"
check "their files are kept" bash -c 'sleep 2; test -e "$1/300.prn" -a -e "$1/300.prn.job" -a -e "$1/301.prn.job"' _ "$JOBS"
check "nothing reached the rejecting printer" test "$(captured_count rej)" -eq 0

# Tickets that can never be complete: each says why once it has waited a few seconds; those whose
# data file is there but no plain file (a folder, a FIFO, a device) are listed at once and say the
# lock's failure, as the start-up scan lists them; the typo mended, its ticket is listed.
never() {  # never NAME CONTENT: a ticket renamed in
  printf '%s' "$2" >"$JOBS/.$1.tmp"
  mv "$JOBS/.$1.tmp" "$JOBS/$1.prn.job"
}
mkdir "$JOBS/dir.prn"
mkfifo "$JOBS/fifo.prn"
never nofile "$(printf 'name=nofile\nprinter=rej\n')"
never empty ""
head -c 300 /dev/urandom | tr -d '=' >"$JOBS/.random.tmp" && mv "$JOBS/.random.tmp" "$JOBS/random.prn.job"
never typo "$(printf 'file=%s\nname=typo\nprinter=rej\n' "$JOBS/tpyo.prn")"
never dir "$(printf 'file=%s\nname=dir\nprinter=rej\n' "$JOBS/dir.prn")"
never fifo "$(printf 'file=%s\nname=fifo\nprinter=rej\n' "$JOBS/fifo.prn")"
never zero "$(printf 'file=/dev/zero\nname=zero\nprinter=rej\n')"
for name in nofile empty random; do
  check "a ticket naming no data file ($name) says so" wait_for log_has_line \
    "Jobs folder watch: $JOBS/$name.prn.job cannot be taken: it names no data file (no file= line)"
done
check "a ticket naming a missing data file says it waits for it" wait_for log_has_line \
  "Jobs folder watch: $JOBS/typo.prn.job waits for its data file $JOBS/tpyo.prn"
for pair in "dir:$JOBS/dir.prn" "fifo:$JOBS/fifo.prn" "zero:/dev/zero"; do
  check "a ticket whose data file is no plain file (${pair%%:*}) is listed with its lock's failure" \
    wait_for log_has_line "Lock file error: ${pair#*:}"
  check "and its listing is logged (${pair%%:*})" log_has_line "Add Job: $JOBS/${pair%%:*}.prn.job"
done
check "a waiting ticket is said once" \
  test "$(run_log | grep -c "^Jobs folder watch: $JOBS/typo.prn.job waits" || true)" -eq 1
check "none of those that wait is listed" \
  bash -c '! grep -q "^Add Job: $1/\(nofile\|empty\|random\|typo\)\.prn\.job" "$2"/log/*.log' _ "$JOBS" "$APP"
printf 'mended\n' >"$JOBS/tpyo.prn"
check "the typo mended, its ticket is listed" wait_for log_has_line "Add Job: $JOBS/typo.prn.job"
check "the waiting tickets are still there" \
  test -e "$JOBS/nofile.prn.job" -a -e "$JOBS/empty.prn.job" -a -e "$JOBS/random.prn.job"

# The end: the program ends the orderly way; the failed jobs stay for the next run.
check "the program ends the orderly way" stopped_with_0
check "the failed jobs' files are still there" test -e "$JOBS/300.prn.job" -a -e "$JOBS/301.prn.job"
finish
