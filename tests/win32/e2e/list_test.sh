#!/usr/bin/env bash
# A long job list end to end: with 60 tickets waiting, only the panels on screen have windows; the
# scroll bar and the mouse wheel bring the others in, each panel showing its own job, and what
# was set in a panel scrolled away is still there when it comes back; Print on a panel scrolled
# in prints that panel's job.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
COUNT=60
for i in $(seq -w 1 "$COUNT"); do job "j$i" cap; done
cp "$APP/jobs/j$COUNT.prn" "$WORK/last.copy"

LIST=("$MAIN" "TScrollBox:Job list")
panel_windows() { drive count "${LIST[@]}" TfrmJobs; }
few_windows() {
  local windows
  windows=$(panel_windows)
  echo "  $windows panel windows for $COUNT jobs"
  [ "$windows" -ge 1 ] && [ "$windows" -lt 20 ]
}
shown() { drive wait-visible "${LIST[@]}" "TfrmJobs:Job $1" >/dev/null; }
not_shown() { drive wait-gone "${LIST[@]}" "TfrmJobs:Job $1" >/dev/null; }
# wheel DIRECTION COUNT: turns the mouse wheel over the job list (4 up, 5 down).
wheel() {
  local w h x y
  IFS='x+' read -r w h x y < <(drive rect "${LIST[@]}")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat "$2" --delay 20 "$1"
}
wheel_up_to_first() {
  local _
  for _ in $(seq 1 12); do
    drive --wait 0 wait-visible "${LIST[@]}" "TfrmJobs:Job j01" >/dev/null 2>&1 && return 0
    wheel 4 25
  done
  return 1
}

start_program
check "the first job is on screen" shown j01
check "the last is not" not_shown "j$COUNT"
check "only the panels on screen have windows" few_windows
check "copies set to 3 on the first job's panel" \
  drive set-text 3 "${LIST[@]}" "TfrmJobs:Job j01" Edit#104

check "the scroll bar taken to the bottom" drive scroll bottom "${LIST[@]}"
check "the last job comes on screen" shown "j$COUNT"
check "the first goes" not_shown j01
check "still few panel windows" few_windows
check "the last job's panel names its own file" \
  drive wait-text "file: j$COUNT   " "${LIST[@]}" "TfrmJobs:Job j$COUNT" Static#108
check "and starts at one copy" drive wait-text 1 "${LIST[@]}" "TfrmJobs:Job j$COUNT" Edit#104
check "Print pressed on the last job" drive click "${LIST[@]}" "TfrmJobs:Job j$COUNT" Button:Print
check "the queue receives one document" wait_for captured_count cap 1
check "it is the last job's data, unchanged" cmp -s "$CUPSD_DIR/out/cap/1.data" "$WORK/last.copy"
check "the last job's files are deleted after printing" \
  wait_for test ! -e "$APP/jobs/j$COUNT.prn" -a ! -e "$APP/jobs/j$COUNT.prn.job"

check "the mouse wheel turned back up to the first job" wheel_up_to_first
check "the first job's panel still has 3 copies" \
  drive wait-text 3 "${LIST[@]}" "TfrmJobs:Job j01" Edit#104
check "the scroll bar paged down once" drive scroll pagedown "${LIST[@]}"
check "the first job goes off screen" not_shown j01

drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
show_failure_context
finish
