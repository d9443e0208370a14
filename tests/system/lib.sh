# Shared helpers of the system tests: a private program folder, runtime folder and home, and
# small assertions. Source it; it sets a trap that removes everything on exit.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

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

run_log() { cat "$APP"/log/*.log 2>/dev/null; }
# After failed checks: the end of the run log and of the running instance's output.
failure_context() {
  echo "--- the run log's last lines:"
  run_log | tr -d '\r' | tail -n 60
  echo "--- the running instance's output:"
  tail -n 20 "$WORK/running.out" 2>/dev/null || true
}
has_run_log() { [ -n "$(find "$APP/log" -name '*.log' 2>/dev/null)" ]; }
run_log_count() { find "$APP/log" -name '*.log' 2>/dev/null | wc -l; }
log_has_line() { run_log | tr -d '\r' | grep -xF -- "$1" >/dev/null; }  # reads it all: no broken pipe

# Starts the running instance in the background; its pid goes to RUNNING.
start_running() {
  : >"$WORK/running.out"  # what an earlier instance wrote is never read as this one's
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
