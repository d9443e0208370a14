#!/usr/bin/env bash
# Faults met by the real program: its run log deleted while it runs, the running instance killed,
# a jobs folder it cannot enter, and a full disk. Nothing is lost or corrupted, and every failure
# is reported.
source "$(dirname "$0")/lib.sh"
CFG=$APP/quillaven.cfg

start() {  # start [--as-nobody]: a running instance; waits until it listens
  local prefix=()
  [ "${1:-}" = --as-nobody ] && prefix=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  # Emptied here, not by the background start: the next check must not read the last run's box.
  : >"$WORK/running.out"
  "${prefix[@]}" env XDG_RUNTIME_DIR="$RUNTIME" "$APP/quillaven" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  CHILDREN+=("$RUNNING")
}
# Waits for the start-up box (its text goes to standard error too), then closes it with a stop
# signal; the run must end with status 0.
box_then_end() {
  wait_for grep -q "^quillaven: " "$WORK/running.out" && stopped_with_0
}
box_said() { grep -qxF "quillaven: $1" "$WORK/running.out"; }
ticket() {  # ticket NAME: a data file and its ticket in jobs/
  printf 'data of %s' "$1" >"$APP/jobs/$1"
  printf 'file=%s\nname=%s\nprinter=none\n' "$APP/jobs/$1" "$1" >"$APP/jobs/$1.job"
}
RUNTIME=$XDG_RUNTIME_DIR
mkdir -p "$APP/jobs"

# The run log deleted while the program runs: the next message fails with the in-out error in
# the box, the file is not made again, and the program goes on. The job whose "Add Job: " line
# failed is not listed, so its forwarding start is told why and ends with status 1.
ticket a
start
wait_for listening
rm "$APP"/log/*.log
A_NOT_LISTED="Cannot list the job $APP/jobs/a.job: No such file or directory"
# forward_refused: a forwarding start of a.job ends with status 1, naming the job on standard error.
forward_refused() {
  local status=0
  "$APP/quillaven" "$APP/jobs/a.job" 2>"$WORK/fwd.err" || status=$?
  [ "$status" -eq 1 ] && grep -qxF "$A_NOT_LISTED" "$WORK/fwd.err"
}
check "deleted log: the forwarding start is told why" forward_refused
check "deleted log: the box shows the system's message" wait_for box_said "$A_NOT_LISTED."
check "deleted log: not made again" test -z "$(ls "$APP/log")"
check "deleted log: still running" kill -0 "$RUNNING"
check "deleted log: still serving hand-offs" forward_refused
check "deleted log: stops the orderly way" stopped_with_0

# Killed outright: the next start becomes the running instance and lists and locks the same jobs.
ticket b
start
wait_for listening
wait_for log_has_line "Lock file successfully: b.job"
kill -KILL "$RUNNING"
wait "$RUNNING" 2>/dev/null || true
rm -f "$APP"/log/*.log
start
check "after a kill: a new running instance" wait_for listening
check "after a kill: jobs listed again" wait_for log_has_line "Add Job: b.job"
check "after a kill: their files locked" wait_for log_has_line "Lock file successfully: $APP/jobs/b"
check "after a kill: the ticket locked" log_has_line "Lock file successfully: b.job"
check "after a kill: stops the orderly way" stopped_with_0
rm -f "$APP"/jobs/*

# A jobs folder that cannot be entered: start-up fails with the box; the settings stay untouched.
printf 'MiniToExit=1\r\n' >"$CFG"
cp "$CFG" "$WORK/cfg.before"
chmod 755 "$WORK"
chown -R 65534:65534 "$APP" "$RUNTIME"
chmod 000 "$APP/jobs"
start --as-nobody
check "jobs unreadable: status 0 after the box" box_then_end
check "jobs unreadable: the box says why" box_said "Permission denied."
check "jobs unreadable: settings untouched" cmp -s "$CFG" "$WORK/cfg.before"
chmod 755 "$APP/jobs"
rm -rf "$APP/jobs"
ln -s "$WORK/nowhere" "$APP/jobs"
start
check "jobs a dangling link: status 0 after the box" box_then_end
check "jobs a dangling link: the box says why" box_said "No such file or directory."
check "jobs a dangling link: settings untouched" cmp -s "$CFG" "$WORK/cfg.before"
rm -f "$APP/jobs"
chown -R 0:0 "$APP" "$RUNTIME"

# A full disk under the program's folder (a small file system of its own): the failed writes are
# reported, and neither the settings nor a ticket is damaged.
SMALL=$WORK/small
mkdir -p "$SMALL"
mount -t tmpfs -o size=64m tmpfs "$SMALL"
trap 'umount -l "$SMALL" 2>/dev/null || true; cleanup' EXIT
cp -a "$APP" "$SMALL/app"
APP=$SMALL/app
mkdir -p "$APP/jobs"
ticket c
printf 'MiniToExit=1\r\nkeep=this line\r\n' >"$CFG"
CFG=$APP/quillaven.cfg
printf 'MiniToExit=1\r\nkeep=this line\r\n' >"$CFG"
cp "$CFG" "$WORK/cfg.before"
cp "$APP/jobs/c.job" "$WORK/ticket.before"
start
wait_for listening
dd if=/dev/zero of="$SMALL/fill" bs=64k 2>/dev/null || true
# A text longer than any room left in the log's last block: the longest a hand-off carries.
LONGEST="$APP/jobs/$(head -c $((4096 - ${#APP} - 6)) /dev/zero | tr '\0' x)"
# Its job is not listed, so the forwarding start is not told it was: status 1, and the reason, which
# names the job, on standard error and in the box.
NOT_LISTED="Cannot list the job $LONGEST: No space left on device"
status=0
"$APP/quillaven" "$LONGEST" 2>"$WORK/fwd.err" || status=$?
check "disk full: the forwarding start fails" test "$status" -eq 1
check "disk full: it says why, naming the job" grep -qxF "$NOT_LISTED" "$WORK/fwd.err"
check "disk full: the failed log write is shown with the job" wait_for box_said "$NOT_LISTED."
check "disk full: still running" kill -0 "$RUNNING"
kill -TERM "$RUNNING"
check "disk full: the failed save is shown" wait_for box_said "Cannot create file $CFG."
kill -TERM "$RUNNING" 2>/dev/null || true
status=0
wait_exit "$RUNNING" || status=$?
check "disk full: ends with status 0" test "$status" -eq 0
check "disk full: settings file whole" cmp -s "$CFG" "$WORK/cfg.before"
check "disk full: no half-written settings left" \
  test -z "$(find "$APP" -maxdepth 1 -name '*quillaven.cfg?*')"
check "disk full: ticket whole" cmp -s "$APP/jobs/c.job" "$WORK/ticket.before"
rm -f "$SMALL/fill"
umount "$SMALL"
finish
