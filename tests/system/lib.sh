# Shared helpers of the system tests: a private program folder, runtime folder and home, and
# small assertions. Source it; it sets a trap that removes everything on exit.
set -euo pipefail

BUILD=${1:?build folder}
WORK=$(mktemp -d /tmp/quillaven-system.XXXXXX)
APP=$WORK/app
mkdir -p "$APP" "$WORK/runtime" "$WORK/home"
chmod 700 "$WORK/runtime"
cp "$BUILD"/quillaven "$BUILD"/lib*.so "$APP"/
export XDG_RUNTIME_DIR=$WORK/runtime HOME=$WORK/home QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
unset PRINTER LPDEST DISPLAY WAYLAND_DISPLAY 2>/dev/null || true
# No scheduler unless a test starts its own: the machine's cupsd is never asked.
export CUPS_SERVER=$WORK/no-scheduler.sock
PASSED=0
FAILED=0
CHILDREN=()

MAIN_SHELL=$BASHPID
cleanup() {
  # A background subshell that ends with an error would run this trap too: only the test's own
  # shell cleans up.
  [ "$BASHPID" = "$MAIN_SHELL" ] || return 0
  for pid in "${CHILDREN[@]:-}"; do [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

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
# waited for when it gives up. Every wait is bounded well below the tests' time limit (TIMEOUT in
# tests/CMakeLists.txt).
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

run_log() { cat "$APP"/log/*.log 2>/dev/null; }
has_run_log() { [ -n "$(find "$APP/log" -name '*.log' 2>/dev/null)" ]; }
run_log_count() { find "$APP/log" -name '*.log' 2>/dev/null | wc -l; }
log_has_line() { run_log | tr -d '\r' | grep -xF -- "$1" >/dev/null; }  # reads it all: no broken pipe

# Starts the running instance in the background; its pid goes to RUNNING.
start_running() {
  "$APP/quillaven" "$@" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  CHILDREN+=("$RUNNING")
  wait_for has_run_log
  wait_for listening
}

listening() { ss -ltnH 'sport = :37051' | grep -q .; }

# stopped_with_0 [SIGNAL]: stops the running instance RUNNING (SIGTERM by default); true when it
# ended with status 0.
stopped_with_0() {
  kill -"${1:-TERM}" "$RUNNING"
  local status=0
  wait_exit "$RUNNING" || status=$?
  [ "$status" -eq 0 ]
}

finish() {
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}
