#!/usr/bin/env bash
# The Jobs page end to end: tickets waiting in jobs\ at start-up are listed; a second start hands a
# ticket over and ends with status 0; copies set in the copies box reach the printer as that many
# unchanged documents, and "Delete afte printing" removes the job's files and panel; a job printed
# with the box unticked keeps its files and says so, a typed count out of range printing the count
# the box is brought to; Delete removes a job's files and panel. The
# run log is left in the output folder for the comparison with the Linux program (run_log_test.sh),
# which repeats these steps in this order. A second run meets a failure while it handles a
# hand-off: the exception box says what failed, and the program goes on.
source "$(dirname "$0")/lib.sh"
rm -f "$E2E_OUT/jobs-run.log" "$E2E_OUT/jobs-app-folder"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
job waiting cap
job dropped cap
job handed cap "$WORK/inbox"
for name in waiting dropped; do cp "$APP/jobs/$name.prn" "$WORK/$name.copy"; done
cp "$WORK/inbox/handed.prn" "$WORK/handed.copy"

panel() { echo "TfrmJobs:Job $1"; }
on_panel() {  # on_panel COMMAND [VALUE] JOB STEP: a driver command on a control of a job's panel
  local command=$1 value=()
  shift
  [ $# -eq 3 ] && { value=("$1"); shift; }
  drive "$command" "${value[@]}" "$MAIN" "$(panel "$1")" "$2"
}
files_gone() { [ ! -e "$1" ] && [ ! -e "$1.job" ]; }
all_captured_equal() {  # all_captured_equal QUEUE COPY: every captured document equals COPY
  local data
  for data in $(cupsd_captured "$1"); do cmp -s "$data" "$2" || return 1; done
}

# --- Start-up: the tickets already in jobs\ are listed.
start_program
check "the ticket waiting at start-up is listed" drive wait-visible "$MAIN" "$(panel waiting)"
check "so is the other one" drive wait-visible "$MAIN" "$(panel dropped)"
# The name is shown as the spooler gets it: with three spaces after it.
check "the panel names the job's file" on_panel wait-text "file: waiting   " waiting Static#108
check "and its printer" on_panel wait-text "printer: cap" waiting Static#109
check "the copies box starts at 1" on_panel wait-text 1 waiting Edit#104
check "Delete afte printing starts ticked" \
  wait_for ticked "$MAIN" "$(panel waiting)" "Button:Delete afte printing"

# --- A second start hands its ticket over and ends.
STATUS=0
quillaven "$(winpath "$WORK/inbox/handed.prn.job")" || STATUS=$?
check "a second start with a ticket ends with status 0 (it ended with $STATUS)" test "$STATUS" -eq 0
check "the handed ticket's panel appears" drive wait-visible "$MAIN" "$(panel handed)"
check "the hand-off is logged" \
  wait_for log_has_line "Add Job: $(winpath "$WORK/inbox/handed.prn.job")"

# --- Two copies through the copies box, deleted after printing.
check "copies set to 2 in the copies box" on_panel set-text 2 handed Edit#104
check "the box reads 2" on_panel wait-text 2 handed Edit#104
check "Print pressed" on_panel click handed Button:Print
check "the queue receives two documents" wait_for captured_count cap 2
check "both are the data file's bytes, unchanged" all_captured_equal cap "$WORK/handed.copy"
check "the printed job's files are deleted" wait_for files_gone "$WORK/inbox/handed.prn"
check "and its panel goes" drive wait-gone "$MAIN" "$(panel handed)"

# --- One copy with the box unticked: the files stay, the status line says it printed.
check "Delete afte printing unticked" on_panel tick off waiting "Button:Delete afte printing"
# A count the box would not take is brought to the count that prints, shown, before Print reads it.
check "copies 0 typed on the waiting job" on_panel set-text 0 waiting Edit#104
check "Print pressed on the waiting job" on_panel click waiting Button:Print
check "the copies box shows the count that prints, 1" on_panel wait-text 1 waiting Edit#104
check "the queue receives a third document" wait_for captured_count cap 3
check "it is the waiting job's data, unchanged" \
  cmp -s "$CUPSD_DIR/out/cap/3.data" "$WORK/waiting.copy"
check "the status line says it printed" \
  on_panel wait-text "Printed: 1 of 1 copies completed." waiting Static#110
check "the job's files are kept" test -e "$APP/jobs/waiting.prn" -a -e "$APP/jobs/waiting.prn.job"

# --- Delete: the job's two files and its panel go.
check "Delete pressed" on_panel click dropped Button:Delete
check "the deleted job's files are gone" wait_for files_gone "$APP/jobs/dropped.prn"
check "and its panel" drive wait-gone "$MAIN" "$(panel dropped)"
check "the deletion is logged" \
  wait_for log_has_line "Delete file $(winpath "$APP/jobs/dropped.prn.job"). Successfully."
check "the printed job's panel stays" drive wait-visible "$MAIN" "$(panel waiting)"

# --- The end: the window closes and the program ends with status 0.
drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
mkdir -p "$E2E_OUT"
cp "$APP"/log/*.log "$E2E_OUT/jobs-run.log" 2>/dev/null || true
winpath "$WORK/" >"$E2E_OUT/jobs-app-folder"

# --- A failure while a hand-off is handled: the run log deleted under the running program. The
# next line fails; the exception box shows the system's message for the error code (2, the file
# not found), in Wine's words, after the job it is about; the second start is told the same and
# ends with status 1, as its job is not listed. After OK the program goes on and answers the next
# hand-off (which meets the same failure).
box_says() {  # box_says TEXT: the exception box is up, titled quillaven, saying TEXT; OK pressed
  local box
  box=$(drive message-box quillaven) || return 1
  printf '%s\n' "$box" | sed 's/^/  box: /'
  printf '%s\n' "$box" | grep -qxF "text: $1"
}
NOT_FOUND="File not found."
NOT_A_FOLDER="Invalid name."
job later cap "$WORK/inbox"
start_program
check "next run: the job kept from the first run is listed" \
  drive wait-visible "$MAIN" "$(panel waiting)"
rm "$APP"/log/*.log
STATUS=0
WAITING=$(winpath "$APP/jobs/waiting.prn.job")
quillaven "$WAITING" || STATUS=$?
check "deleted log: the hand-off is not taken (status $STATUS)" test "$STATUS" -eq 1
check "deleted log: the second start says why" \
  grep -qF "Cannot list the job $WAITING: ${NOT_FOUND%.}" "$WORK/forward.out"
check "deleted log: the box shows the system's message" \
  box_says "Cannot list the job $WAITING: $NOT_FOUND"
check "deleted log: the log is not made again" test -z "$(ls "$APP/log")"
check "deleted log: the program goes on" program_running
STATUS=0
LATER=$(winpath "$WORK/inbox/later.prn.job")
quillaven "$LATER" || STATUS=$?
check "deleted log: the next hand-off is answered (status $STATUS)" test "$STATUS" -eq 1
check "deleted log: another box, as its first line fails too" \
  box_says "Cannot list the job $LATER: $NOT_FOUND"
drive close "$MAIN" >/dev/null
check "deleted log: the program ends with status 0" program_ended_with 0

# --- jobs\ a file: it cannot be entered, so start-up fails in the box with the system's message
# for the error code (Wine answers 123, the name not valid), and the program ends.
rm -rf "$APP/jobs"
printf 'not a folder' >"$APP/jobs"
"$QUILLAVEN_WINE" "$APP/quillaven.exe" </dev/null >"$WORK/program.out" 2>&1 &
PROGRAM=$!
check "jobs a file: the box shows the system's message" box_says "$NOT_A_FOLDER"
check "jobs a file: the program ends with status 0" program_ended_with 0
show_failure_context
finish
