# Checks and bounded waits shared by the system tests and the Windows program's end-to-end tests.
# Source it; each check counts as passed or failed, and finish reports the count.
PASSED=0
FAILED=0

# A step outside a check that fails ends the script (set -e): it says which, so an end is never
# silent. Inherited by functions and subshells; failures in conditions and checks are not steps.
set -E
trap 'echo "step failed (status $?) at ${BASH_SOURCE[0]}:$LINENO: $BASH_COMMAND" >&2' ERR

# Each check says how it went and when (seconds since the test began), so a test that runs out
# of time still shows how far it got.
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    PASSED=$((PASSED + 1))
    echo "ok (${SECONDS} s): $what"
  else
    FAILED=$((FAILED + 1))
    echo "FAIL (${SECONDS} s): $what" >&2
  fi
}

# wait_until SECONDS COMMAND...: waits up to SECONDS for a command to succeed; says what it
# waited for when it gives up. Every wait is bounded well below the test's time limit (its CTest
# TIMEOUT).
wait_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  while ! "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "gave up after $limit s waiting for: $*" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Up to 30 s: the machine may be busy with other tests.
wait_for() { wait_until 30 "$@"; }

# Up to 4 minutes: for work as long as a large print.
wait_long() { wait_until 240 "$@"; }

# wait_exit PID [SECONDS]: waits up to SECONDS (60) for the child PID to end and returns its
# status; one that has not ended by then is killed, and the wait says so (status 137).
wait_exit() {
  local pid=$1 limit=${2:-60} status=0
  local end=$((SECONDS + limit))
  while still_running "$pid"; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "gave up after $limit s waiting for process $pid to end: killed" >&2
      kill -9 "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.05
  done
  wait "$pid" || status=$?
  return "$status"
}

# Whether process PID has not ended: a child that has ended and not been waited for yet is a
# zombie, which kill -0 still finds.
still_running() {
  local state
  state=$(sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}

# now_ms: milliseconds on the system clock; since START: milliseconds from START (a now_ms) to now.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
since() { echo $(($(now_ms) - $1)); }

finish() {
  # A script's own failure_context, if it has one, shows what the failed checks met.
  if [ "$FAILED" -ne 0 ] && declare -F failure_context >/dev/null; then failure_context >&2 || true; fi
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}
