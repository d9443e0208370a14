#!/usr/bin/env bash
# The window as a screen reader meets it: every control has a spoken name, and controls work when
# pressed through the accessibility bus.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"

xsession_start
a11y_start

mkdir -p "$APP/jobs"
printf 'label data' >"$APP/jobs/a.prn"
printf 'file=%s\nname=Labels\nprinter=none\n' "$APP/jobs/a.prn" >"$APP/jobs/a.prn.job"
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
wait_for window_visible
check "the program is on the accessibility bus" wait_for $A11Y find Jobs
# Screen readers list windows by their role: the main window is a frame, not a filler.
$A11Y windows >"$WORK/windows" || true
check "the main window is announced as a window" grep -qx "frame Quillaven" "$WORK/windows"
grep -qx "frame Quillaven" "$WORK/windows" || sed 's/^/  top-level: /' "$WORK/windows" >&2

$A11Y unnamed >"$WORK/unnamed" || true
check "every control of the Jobs page has a name" test ! -s "$WORK/unnamed"
[ -s "$WORK/unnamed" ] && sed 's/^/  unnamed: /' "$WORK/unnamed" >&2

$A11Y press Settings
check "Settings page reachable" wait_for $A11Y find "Minimize on exit"
$A11Y unnamed >"$WORK/unnamed" || true
check "every control of the Settings page has a name" test ! -s "$WORK/unnamed"
[ -s "$WORK/unnamed" ] && sed 's/^/  unnamed: /' "$WORK/unnamed" >&2
$A11Y press "Minimize on exit"
$A11Y press History
check "History page reachable" wait_for $A11Y find "Print again"
check "its filter box is found by its name" $A11Y find "Filter by name or printer"
check "its list is found by its name" $A11Y find "Jobs printed"
$A11Y unnamed >"$WORK/unnamed" || true
check "every control of the History page has a name" test ! -s "$WORK/unnamed"
[ -s "$WORK/unnamed" ] && sed 's/^/  unnamed: /' "$WORK/unnamed" >&2
$A11Y press Jobs
check "Delete pressed through the bus" $A11Y press Delete
check "the job's files are gone" wait_for test ! -e "$APP/jobs/a.prn.job"
check "Delete logged" wait_for log_has_line "Delete file $APP/jobs/a.prn.job. Successfully."

kill -TERM "$RUNNING"
wait_exit "$RUNNING" || true
check "the ticked box was saved" cmp -s "$APP/quillaven.cfg" <(printf 'MiniToExit=true\r\n')
finish
