#!/usr/bin/env bash
# The real program from a copied folder: first run, stop signals, settings round trips, and the
# forwarding start with and without someone to hand over to.
source "$(dirname "$0")/lib.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
CFG=$APP/quillaven.cfg

# Starts a running instance and waits until its run log exists.
start() {
  "$APP/quillaven" "$@" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  CHILDREN+=("$RUNNING")
  wait_for more_logs_than "$LOGS_BEFORE"
}
more_logs_than() { [ "$(run_log_count)" -gt "$1" ]; }
stop_with() {  # stop_with SIGNAL: the instance must end with status 0
  kill -"$1" "$RUNNING"
  local status=0
  wait "$RUNNING" || status=$?
  [ "$status" -eq 0 ]
}
LOGS_BEFORE=0

# First run: the log starts, the missing settings file is logged, SIGTERM saves an empty file.
start /some/ticket.job
first_log=$(ls "$APP"/log)
check "log file named by the start time" bash -c "[[ '$first_log' =~ ^[0-9]{17}\.log$ ]]"
check "first line" bash -c "head -c 16 '$APP/log/$first_log' | cmp -s - <(printf 'Log file start\r\n')"
check "missing settings logged" log_has_line "Cannot open file $CFG"
check "SIGTERM ends with status 0" stop_with TERM
check "settings saved empty" bash -c "[ -f '$CFG' ] && [ ! -s '$CFG' ]"
check "own command line not listed" bash -c "! grep -q ticket.job '$APP/log/$first_log'"

# Each stop signal saves; MiniToExit forms round-trip.
roundtrip() {  # roundtrip SIGNAL CONTENT EXPECTED
  printf "$2" >"$CFG"
  LOGS_BEFORE=$(run_log_count)
  start
  sleep 0.3
  stop_with "$1" && cmp -s "$CFG" <(printf "$3")
}
check "TRUE becomes true in place" roundtrip TERM 'a=1\nminitoexit=TRUE\nMiniToExit=0' 'a=1\r\nMiniToExit=true\r\nMiniToExit=0\r\n'
check "1 becomes true, SIGINT" roundtrip INT 'MiniToExit=1' 'MiniToExit=true\r\n'
check "0 kept, SIGHUP" roundtrip HUP 'MiniToExit=0\n\nno equals' 'MiniToExit=0\r\n\r\nno equals\r\n'
check "blank around = kept" roundtrip TERM 'MiniToExit = true' 'MiniToExit = true\r\n'
check "true kept" roundtrip TERM 'MiniToExit=true\r\n' 'MiniToExit=true\r\n'
check "a new run log per run" test "$(run_log_count)" -eq 6

# A second start hands its text over and leaves no trace of its own.
LOGS_BEFORE=$(run_log_count)
start
mkdir -p "$WORK/received"
/usr/bin/python3 "$HERE/listener.py" "$WORK/received" &
CHILDREN+=($!)
wait_for bash -c "ss -ltnH 'sport = :37051' | grep -q ."
cp "$CFG" "$WORK/cfg.before"
check "forward one argument" "$APP/quillaven" '/my jobs/"a".job  '
check "forward unquoted blanks" "$APP/quillaven" /My Jobs/b.job
check "forward nothing" "$APP/quillaven"
wait_for test -f "$WORK/received/3.bin"
check "text byte for byte" cmp -s "$WORK/received/1.bin" <(printf '/my jobs/"a".job  ')
check "arguments joined" cmp -s "$WORK/received/2.bin" <(printf '/My Jobs/b.job')
check "empty text" test ! -s "$WORK/received/3.bin"
check "no log file of its own" test "$(run_log_count)" -eq $((LOGS_BEFORE + 1))
check "settings untouched" cmp -s "$CFG" "$WORK/cfg.before"
kill "${CHILDREN[-1]}"

# Nobody to hand over to, or a listener of another user: status 1 and the socket error.
wait_for bash -c "! ss -ltnH 'sport = :37051' | grep -q ."
status=0
"$APP/quillaven" x.job 2>"$WORK/err" || status=$?
check "refused: status 1" test "$status" -eq 1
check "refused: socket error text" grep -qxF "Windows socket error: Connection refused (111), on API 'connect'" "$WORK/err"
mkdir -p "$WORK/foreign"
chmod 777 "$WORK/foreign"
chmod 755 "$WORK"
setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 "$HERE/listener.py" "$WORK/foreign" &
CHILDREN+=($!)
wait_for bash -c "ss -ltnH 'sport = :37051' | grep -q ."
status=0
"$APP/quillaven" secret.job 2>"$WORK/err" || status=$?
check "foreign listener: status 1" test "$status" -eq 1
check "foreign listener: message" grep -qxF "Windows socket error: Permission denied (13), on API 'connect'" "$WORK/err"
sleep 0.2
check "foreign listener got nothing" bash -c "! cat '$WORK'/foreign/*.bin 2>/dev/null | grep -q secret"
check "running instance stops" stop_with TERM

# A log folder that cannot be written: a clear message and status 1, nothing saved.
rm -rf "$APP/log" "$CFG"
echo "in the way" >"$APP/log"
status=0
"$APP/quillaven" 2>"$WORK/err" || status=$?
check "no run log: status 1" test "$status" -eq 1
check "no run log: message" grep -q "^quillaven: cannot write the run log in $APP/log/: Not a directory$" "$WORK/err"
check "no run log: settings untouched" test ! -e "$CFG"

finish
