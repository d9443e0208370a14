#!/usr/bin/env bash
# The Windows program's run log matches the Linux program's: the steps of jobs_test.sh (two tickets
# waiting, one handed over by a second start, two copies printed and deleted after, one copy printed
# and kept, one job deleted, the window closed) are repeated with the Linux program on a private
# X display through the accessibility bus, and both run logs are compared line by line once what
# must differ is made alike: the program's folder and the path separators. Without the Linux build
# (the Windows leg run alone) the comparison is skipped.
source "$(dirname "$0")/lib.sh"
source "$E2E_HERE/../../system/xsession.sh"
SKIP=77

WINDOWS_LOG=$E2E_OUT/jobs-run.log
if [ ! -x "$LINUX_BUILD/quillaven" ]; then
  echo "SKIP: no Linux build at $LINUX_BUILD (build/quillaven): the Windows run log is not" \
    "compared with the Linux program's"
  exit "$SKIP"
fi
if [ ! -s "$WINDOWS_LOG" ] || [ ! -s "$E2E_OUT/jobs-app-folder" ]; then
  echo "FAIL: e2e.jobs left no run log in $E2E_OUT" >&2
  exit 1
fi

# --- The Linux program in the same folder layout: app/ with jobs/ inside, and inbox/ beside it.
mkdir -p "$APP" "$WORK/runtime"
chmod 700 "$WORK/runtime"
cp "$LINUX_BUILD/quillaven" "$LINUX_BUILD"/lib*.so "$APP/"
export XDG_RUNTIME_DIR=$WORK/runtime QT_QPA_PLATFORM=xcb
ticket_path() { printf '%s' "$1"; }
# A tray host, as Wine's desktop always has one.
e2e_display tray
a11y_start
e2e_printers cap
job waiting cap
job dropped cap
job handed cap "$WORK/inbox"

files_gone() { [ ! -e "$1" ] && [ ! -e "$1.job" ]; }
no_panel() { ! $A11Y find "Job $1"; }
printed() { $A11Y find "Printed: 1 of 1 copies completed." "Job waiting"; }

"$APP/quillaven" </dev/null >"$WORK/program.out" 2>&1 &
PROGRAM=$!
check "linux: the waiting tickets are listed" wait_for $A11Y find "Job dropped"
STATUS=0
"$APP/quillaven" "$WORK/inbox/handed.prn.job" </dev/null >"$WORK/forward.out" 2>&1 || STATUS=$?
check "linux: the second start ends with status 0" test "$STATUS" -eq 0
check "linux: the handed ticket is listed" wait_for $A11Y find "Job handed"
check "linux: copies set to 2" $A11Y set copies 2 "Job handed"
check "linux: Print pressed" $A11Y press Print "Job handed"
check "linux: two documents printed" wait_for captured_count cap 2
check "linux: the files deleted after printing" wait_for files_gone "$WORK/inbox/handed.prn"
check "linux: the panel gone" wait_for no_panel handed
check "linux: Delete afte printing unticked" $A11Y press "Delete afte printing" "Job waiting"
check "linux: Print pressed on the waiting job" $A11Y press Print "Job waiting"
check "linux: a third document printed" wait_for captured_count cap 3
check "linux: the status line says it printed" wait_for printed
check "linux: Delete pressed" $A11Y press Delete "Job dropped"
check "linux: the deleted job's files are gone" wait_for files_gone "$APP/jobs/dropped.prn"
check "linux: its panel gone" wait_for no_panel dropped
check "linux: the window asked to close" "$LINUX_BUILD/tests/x11_close" "$(main_window)"
check "linux: the program ends with status 0" program_ended_with 0

# --- The comparison: each log with its folder named <folder>/ and "/" between path parts.
# replace_folder FOLDER: every FOLDER in the lines read becomes "<folder>/" (FOLDER taken as it is).
replace_folder() {
  FOLDER=$1 awk '{
    out = ""
    while ((at = index($0, ENVIRON["FOLDER"])) > 0) {
      out = out substr($0, 1, at - 1) "<folder>/"
      $0 = substr($0, at + length(ENVIRON["FOLDER"]))
    }
    print out $0
  }'
}
normalise_windows() {
  tr -d '\r' <"$1" | replace_folder "$(tr -d '\r\n' <"$E2E_OUT/jobs-app-folder")" |
    sed '/<folder>/ s|\\|/|g'
}
normalise_linux() { tr -d '\r' <"$1" | replace_folder "$WORK/"; }
normalise_windows "$WINDOWS_LOG" >"$WORK/windows.log"
normalise_linux "$(ls "$APP"/log/*.log | head -1)" >"$WORK/linux.log"
check "the two run logs match line by line" cmp -s "$WORK/linux.log" "$WORK/windows.log"
if ! cmp -s "$WORK/linux.log" "$WORK/windows.log"; then
  echo "--- what differs (- Linux, + Windows):" >&2
  diff -u --label linux --label windows "$WORK/linux.log" "$WORK/windows.log" >&2 || true
fi
show_failure_context
finish
