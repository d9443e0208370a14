#!/usr/bin/env bash
# A job is the files it holds, against the real program and a private CUPS scheduler: new files
# renamed in under the names of a job waiting for its printer are a job of their own that prints
# too, and the first job's deletion leaves them; a ticket written again in place while its job
# waits is left with its data file; hand-offs of a listed ticket, however the path is
# spelt and also once it printed and went, are run-log lines, never boxes; an empty data file,
# for which CUPS takes no document, keeps its files.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

cupsd_start
cupsd_add_queue cap
JOBS=$APP/jobs
mkdir -p "$JOBS"

lines() { run_log | tr -d '\r'; }
# count_line LINE: how often LINE stands alone in the run log.
count_line() { lines | LC_ALL=C grep -cxF -- "$1" || true; }
# is N COMMAND...: COMMAND prints the number N.
is() { [ "$("${@:2}")" -eq "$1" ]; }
boxes() { LC_ALL=C grep -c '^quillaven: ' "$WORK/running.out" || true; }
captured() { cupsd_captured cap | wc -l; }
# The captured documents' bytes, in the order the queue took them, one a line.
captured_bytes() {
  cupsd_captured cap | sort -V | while read -r file; do cat "$file"; echo; done
}
queued() { [ -n "$(lpstat -o cap)" ]; }
nothing_queued() { [ -z "$(lpstat -o)" ]; }
folder_empty() { [ -z "$(ls -A "$JOBS")" ]; }
# rename_in NAME BYTES: the data file NAME holding BYTES and its ticket, each written under a
# temporary name and renamed in, the ticket last.
rename_in() {
  printf '%s' "$2" >"$JOBS/.$1.tmp"
  printf 'file=%s\nname=%s\nprinter=cap\n' "$JOBS/$1" "${2:-empty}" >"$JOBS/.$1.job.tmp"
  mv "$JOBS/.$1.tmp" "$JOBS/$1"
  mv "$JOBS/.$1.job.tmp" "$JOBS/$1.job"
}
hand_off() { "$APP/quillaven" "$1"; }
left() { echo "Delete file $1. Left: the name leads to another file than the job's."; }

# The unattended station: a job waits for its stopped printer while a new one is renamed in
# under its names.
printf 'WatchJobs=true\nAutoPrint=true\n' >"$APP/quillaven.cfg"
start_running
check "the watch is logged" wait_for log_has_line "Watching the jobs folder: $JOBS/"
cupsdisable cap
rename_in label.prn first-label
check "the first job is listed" wait_for is 1 count_line "Add Job: $JOBS/label.prn.job"
check "the first job waits in the stopped queue" wait_for queued
rename_in label.prn second-label
check "the files renamed in under its names are listed as a new job" \
  wait_for is 2 count_line "Add Job: $JOBS/label.prn.job"
check "the new job holds its own files" is 2 count_line "Lock file successfully: $JOBS/label.prn"
cupsenable cap
check "both jobs print" wait_for is 2 captured
check "each printed its own bytes, in the order listed" \
  test "$(captured_bytes)" = "$(printf 'first-label\nsecond-label')"
check "the second job's files went with it" wait_for folder_empty
check "the first job left the second's ticket, and said so" \
  is 1 count_line "$(left "$JOBS/label.prn.job")"
check "the first job left the second's data file, and said so" \
  is 1 count_line "$(left "$JOBS/label.prn")"

# A ticket written again in place (the same file) while its job waits: the job prints what it
# holds, and leaves the ticket, now another job's, with its data file.
cupsdisable cap
rename_in w.prn w-bytes
check "w is listed" wait_for is 1 count_line "Add Job: $JOBS/w.prn.job"
check "w waits in the stopped queue" wait_for queued
printf 'file=%s\nname=written again\nprinter=cap\n' "$JOBS/w.prn" >"$JOBS/w.prn.job"
cupsenable cap
check "w prints" wait_for is 3 captured
rewritten_left() { echo "Delete file $1. Left: the job's ticket was written again since it was listed."; }
check "w's ticket, written again, is left with its line" \
  wait_for is 1 count_line "$(rewritten_left "$JOBS/w.prn.job")"
check "and its data file too" is 1 count_line "$(rewritten_left "$JOBS/w.prn")"
check "the ticket holds what was written again" grep -qx 'name=written again' "$JOBS/w.prn.job"
check "the data file is there" test -e "$JOBS/w.prn"
rm -f "$JOBS/w.prn" "$JOBS/w.prn.job"

# Hand-offs of a ticket the watch has listed: spelt otherwise, and once it printed and went.
cupsdisable cap
rename_in x.prn x-bytes
check "x is listed" wait_for is 1 count_line "Add Job: $JOBS/x.prn.job"
for text in "$JOBS/./x.prn.job" "$APP//jobs/x.prn.job" "$JOBS/x.prn.job"; do
  check "hand-off of $text taken" hand_off "$text"
  check "hand-off of $text: the watch's line" \
    wait_for is 1 count_line "Hand-off of a job the watch has listed already: $text"
done
cupsenable cap
check "x prints and goes" wait_for test ! -e "$JOBS/x.prn.job"
check "a second hand-off once x printed and went is taken" hand_off "$JOBS/x.prn.job"
check "and is the watch's line again" \
  wait_for is 2 count_line "Hand-off of a job the watch has listed already: $JOBS/x.prn.job"
check "x was listed once" is 1 count_line "Add Job: $JOBS/x.prn.job"
check "x printed once" is 4 captured

# An empty data file: CUPS takes no empty document, so nothing prints and nothing is deleted.
rename_in empty.prn ""
check "the empty job is listed" wait_for is 1 count_line "Add Job: $JOBS/empty.prn.job"
check "its copy is said not to print" \
  wait_for is 1 count_line "ERROR: RAW file empty; the spooler takes no empty document."
check "its job was cancelled, nothing waits in the queue" wait_for nothing_queued
check "nothing of it was captured" is 4 captured
check "its files are kept" test -e "$JOBS/empty.prn" -a -e "$JOBS/empty.prn.job"
check "no box was shown" is 0 boxes
check "the station ends with status 0" stopped_with_0

# Without the watch (the default): a hand-off of a ticket listed at start-up is a line, and new
# files renamed in under its names are a new job that the next hand-off lists.
rm -f "$JOBS/empty.prn" "$JOBS/empty.prn.job"
rename_in y.prn y-bytes
: >"$APP/quillaven.cfg"
start_running
check "y is listed by the scan" wait_for is 1 count_line "Add Job: y.prn.job"
for text in "$JOBS/y.prn.job" "$JOBS/./y.prn.job"; do
  check "hand-off of $text taken" hand_off "$text"
  check "hand-off of $text: a line" wait_for is 1 count_line "Hand-off of a job listed already: $text"
done
rename_in y.prn second-y
check "a hand-off of the new files under y's names is taken" hand_off "$JOBS/y.prn.job"
check "and lists them" wait_for is 1 count_line "Add Job: $JOBS/y.prn.job"
check "which are held by the new job" \
  wait_for is 1 count_line "Lock file successfully: $JOBS/y.prn.job"
check "no box was shown" is 0 boxes
check "the program ends with status 0" stopped_with_0
finish
