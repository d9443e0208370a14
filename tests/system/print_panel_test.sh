#!/usr/bin/env bash
# Job panels printing through a private CUPS scheduler: the widget tests that need a real one run
# against it (progress and Cancel of a large job, a stopped queue, an aborting queue, the
# printer's state).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

cupsd_start
cupsd_add_queue cap
cupsd_add_failing_queue broken
export QUILLAVEN_TEST_CUPSD=$CUPSD_DIR

STATUS=0
"$BUILD/tests/quillaven_widget_tests" --gtest_filter='CupsPrintPanelTest.*' >"$WORK/out" 2>&1 ||
  STATUS=$?
check "panel tests against the private scheduler pass" test "$STATUS" -eq 0
check "none of them was skipped" bash -c "! grep -q '^\[  SKIPPED \]' '$WORK/out'"
check "they ran" grep -q '^\[  PASSED  \] [1-9]' "$WORK/out"
[ "$FAILED" -eq 0 ] || cat "$WORK/out" >&2
finish
