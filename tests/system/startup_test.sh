#!/usr/bin/env bash
# The real program from a copied folder: first run, stop signals, settings round trips, and the
# forwarding start with and without someone to hand over to.
source "$(dirname "$0")/lib.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
CFG=$APP/quillaven.cfg

# Starts a running instance and waits until its run log exists.
start() {
  : >"$WORK/running.out"  # what an earlier instance wrote is never read as this one's
  "$APP/quillaven" "$@" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  CHILDREN+=("$RUNNING")
  wait_for more_logs_than "$LOGS_BEFORE"
}
more_logs_than() { [ "$(run_log_count)" -gt "$1" ]; }
LOGS_BEFORE=0

# First run: the log starts, the missing settings file is logged, SIGTERM saves an empty file.
start /some/ticket.job
first_log=$(ls "$APP"/log)
check "log file named by the start time" bash -c "[[ '$first_log' =~ ^[0-9]{17}\.log$ ]]"
check "first line" bash -c "head -c 16 '$APP/log/$first_log' | cmp -s - <(printf 'Log file start\r\n')"
check "missing settings logged" log_has_line "Cannot open file $CFG"
check "SIGTERM ends with status 0" stopped_with_0 TERM
check "settings saved empty" bash -c "[ -f '$CFG' ] && [ ! -s '$CFG' ]"
check "own command line not listed" bash -c "! grep -q ticket.job '$APP/log/$first_log'"

# Each stop signal saves; MiniToExit forms round-trip.
roundtrip() {  # roundtrip SIGNAL CONTENT EXPECTED
  printf "$2" >"$CFG"
  LOGS_BEFORE=$(run_log_count)
  start
  sleep 0.3
  stopped_with_0 "$1" && cmp -s "$CFG" <(printf "$3")
}
check "TRUE becomes true in place" roundtrip TERM 'a=1\nminitoexit=TRUE\nMiniToExit=0' 'a=1\r\nMiniToExit=true\r\nMiniToExit=0\r\n'
check "1 becomes true, SIGINT" roundtrip INT 'MiniToExit=1' 'MiniToExit=true\r\n'
check "0 kept, SIGHUP" roundtrip HUP 'MiniToExit=0\n\nno equals' 'MiniToExit=0\r\n\r\nno equals\r\n'
check "blank around = kept" roundtrip TERM 'MiniToExit = true' 'MiniToExit = true\r\n'
check "true kept" roundtrip TERM 'MiniToExit=true\r\n' 'MiniToExit=true\r\n'
check "a new run log per run" test "$(run_log_count)" -eq 6
check "jobs and temp created" test -d "$APP/jobs" -a -d "$APP/temp"

# A second start hands its text over to the running instance and leaves no trace of its own.
LOGS_BEFORE=$(run_log_count)
start
wait_for bash -c "ss -ltnH 'sport = :37051' | grep -q ."
mkdir -p "$WORK/my jobs"
ticket() {  # ticket PATH: a data file PATH.data and the ticket PATH
  printf 'data' >"$1.data"
  printf 'file=%s\nname=n\nprinter=none\n' "$1.data" >"$1"
}
ticket "$WORK/my jobs/\"a\".job  "
ticket "$WORK/my jobs/b.job"
cp "$CFG" "$WORK/cfg.before"
check "forward one argument" "$APP/quillaven" "$WORK/my jobs/\"a\".job  "
check "forward unquoted blanks" "$APP/quillaven" $WORK/my jobs/b.job
check "forward nothing" "$APP/quillaven"
check "text byte for byte" wait_for log_has_line "Add Job: $WORK/my jobs/\"a\".job  "
check "arguments joined" wait_for log_has_line "Add Job: $WORK/my jobs/b.job"
check "both listed" wait_for log_has_line "Lock file successfully: $WORK/my jobs/b.job"
check "empty text adds nothing" bash -c "! tr -d '\r' < '$(ls -t "$APP"/log/*.log | head -1)' | grep -qx 'Add Job: '"
check "no log file of its own" test "$(run_log_count)" -eq $((LOGS_BEFORE + 1))
check "settings untouched" cmp -s "$CFG" "$WORK/cfg.before"
check "running instance stops" stopped_with_0 TERM
check "listed files unlocked at the end" log_has_line "Unlock file $WORK/my jobs/b.job"

# Nobody to hand over to, or a listener of another user: status 1 and the socket error. Another
# holder of the guard stands in for a running instance that has not opened its port yet.
/usr/bin/python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "a"); fcntl.flock(f, fcntl.LOCK_EX); time.sleep(600)' "$XDG_RUNTIME_DIR/QUILLAVEN.lock" &
CHILDREN+=($!)
wait_for bash -c "! flock -n '$XDG_RUNTIME_DIR/QUILLAVEN.lock' true"
status=0
"$APP/quillaven" x.job 2>"$WORK/err" || status=$?
check "refused: status 1" test "$status" -eq 1
REFUSED="Windows socket error: Connection refused (111), on API 'connect'"
check "refused: socket error text" grep -qxF "$REFUSED" "$WORK/err"
# Started from a folder that holds a library named like one the program needs: the program's own
# folder and the system's are searched, never the current one.
mkdir -p "$WORK/planted"
gcc -shared -x c /dev/null -Wl,-soname,libgcc_s.so.1 -o "$WORK/planted/libgcc_s.so.1"
status=0
(cd "$WORK/planted" && "$APP/quillaven" x.job) 2>"$WORK/err" || status=$?
check "planted library: not loaded" grep -qxF "$REFUSED" "$WORK/err"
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
kill "${CHILDREN[-1]}" "${CHILDREN[-2]}"

# Settings that cannot be saved (a folder in the file's place): once the window has closed the
# instance takes no hand-off, so a later second start fails; one stop signal ends the box that
# says why, and the run, with status 0.
ended_within_10s_with_0() {  # one SIGTERM to RUNNING, then at most 10 s before it is killed
  kill -TERM "$RUNNING"
  for _ in $(seq 200); do kill -0 "$RUNNING" 2>/dev/null || break; sleep 0.05; done
  local alive=0 status=0
  kill -0 "$RUNNING" 2>/dev/null && alive=1 && kill -9 "$RUNNING"
  wait "$RUNNING" || status=$?
  [ "$alive" -eq 0 ] && [ "$status" -eq 0 ]
}
wait_for bash -c '! ss -ltnH "sport = :37051" | grep -q .'
wait_for flock -n "$XDG_RUNTIME_DIR/QUILLAVEN.lock" true
rm -f "$CFG"
mkdir "$CFG"
LOGS_BEFORE=$(run_log_count)
start
wait_for listening
kill -TERM "$RUNNING"
check "unsavable settings: the box says so" \
  wait_for grep -qxF "quillaven: Cannot create file $CFG." "$WORK/running.out"
ticket "$WORK/my jobs/late.job"
status=0
"$APP/quillaven" "$WORK/my jobs/late.job" 2>"$WORK/err" || status=$?
check "window closed: a second start fails" test "$status" -eq 1
check "window closed: nobody listens" grep -qxF "$REFUSED" "$WORK/err"
check "window closed: nothing added" bash -c "! grep -q 'late.job' \"\$(ls -t '$APP'/log/*.log | head -1)\""
check "one stop signal ends the box and the run with status 0" ended_within_10s_with_0
rmdir "$CFG"

# What is no settings file stands in its place: a FIFO no one writes, a link to /dev/zero. The run
# starts at once with the defaults and says it cannot open the file; the end cannot save into it
# either and says so, one stop signal ends that box and the run, and the thing itself is left as
# it was.
no_settings_file() {  # no_settings_file WHAT TEST...: the settings path holds WHAT, which TEST tells
  local what=$1
  shift
  LOGS_BEFORE=$(run_log_count)
  start
  check "$what: the run starts listening" wait_for listening
  check "$what: it cannot open the settings" wait_for log_has_line "Cannot open file $CFG"
  kill -TERM "$RUNNING"
  check "$what: the end cannot save into it" \
    wait_for grep -qxF "quillaven: Cannot create file $CFG." "$WORK/running.out"
  check "$what: one stop signal ends the box and the run with status 0" ended_within_10s_with_0
  check "$what: left as it was" "$@"
  rm -f "$CFG"
}
mkfifo "$CFG"
no_settings_file "a FIFO in the settings' place" test -p "$CFG"
ln -s /dev/zero "$CFG"
no_settings_file "a link to /dev/zero in the settings' place" \
  bash -c '[ -L "$1" ] && [ "$(readlink "$1")" = /dev/zero ] && [ -c /dev/zero ]' _ "$CFG"
# A file far longer than any settings file: not read, so the defaults, and the first run's empty
# settings saved in its place.
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' x >"$CFG"
LOGS_BEFORE=$(run_log_count)
start
check "too long a settings file: the run starts listening" wait_for listening
check "too long a settings file: it is not read" wait_for log_has_line "Cannot open file $CFG"
check "too long a settings file: the run ends with status 0" stopped_with_0 TERM
check "too long a settings file: the defaults are saved" bash -c "[ -f '$CFG' ] && [ ! -s '$CFG' ]"
rm -f "$CFG"

# A program folder without the running instance's library: a clear message and status 1, and the
# guard let go, so the next start is not sent to a running instance that is not there.
mv "$APP/libquillaven_instance.so" "$WORK/instance.so"
for attempt in first second; do
  status=0
  "$APP/quillaven" x.job 2>"$WORK/err" || status=$?
  check "no instance library, $attempt start: status 1" test "$status" -eq 1
  check "no instance library, $attempt start: message" \
    grep -q "^quillaven: cannot load the program library: .*libquillaven_instance.so" "$WORK/err"
done
mv "$WORK/instance.so" "$APP/libquillaven_instance.so"

# A log folder that cannot be written: a clear message and status 1, nothing saved.
rm -rf "$APP/log" "$CFG"
echo "in the way" >"$APP/log"
status=0
"$APP/quillaven" 2>"$WORK/err" || status=$?
check "no run log: status 1" test "$status" -eq 1
check "no run log: message" grep -q "^quillaven: cannot write the run log in $APP/log/: Not a directory$" "$WORK/err"
check "no run log: settings untouched" test ! -e "$CFG"

finish
