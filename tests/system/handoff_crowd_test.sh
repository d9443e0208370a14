#!/usr/bin/env bash
# The hand-off listener of a running instance against connections that never send: one that stalls
# is reset after the time bound, thousands held open at once (of this user, and of another user)
# leave the instance within its bound on held connections, and a real forwarding start gets
# through all the while.
source "$(dirname "$0")/lib.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
CLIENT=$HERE/handoff_client.py
chmod 755 "$WORK"  # the other user's programs must reach the helper
READY=$WORK/ready  # where the helpers, of either user, say that their connections are open
mkdir -m 777 "$READY"

lines() { run_log | tr -d '\r'; }
count_line() { lines | LC_ALL=C grep -cxF -- "$1" || true; }
is() { [ "$("${@:2}")" -eq "$1" ]; }
ticket() {  # ticket PATH: a data file PATH.data and the ticket PATH
  printf 'data' >"$1.data"
  printf 'file=%s\nname=n\nprinter=none\n' "$1.data" >"$1"
}
listed() { [ "$(count_line "Lock file successfully: $1")" -eq 1 ]; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
descriptors() { find "/proc/$RUNNING/fd" -mindepth 1 | wc -l; }
IDLE="Hand-off refused: sender did not end its text within 5 seconds, connection closed"
CROWDED="Hand-off refused: more than 128 connections open at once, the oldest closed unread"
FOREIGN="Hand-off refused: connection of user 65534 closed unread"

printf 'MiniToExit=1\n' >"$APP/quillaven.cfg"
start_running
mkdir -p "$WORK/jobs"
held_before=$(descriptors)

# A sender that writes part of a text and then neither ends it nor closes: reset, with its line.
check "a stalled sender is ended by the listener" /usr/bin/python3 "$CLIENT" idle "$WORK/jobs/half"
check "stalled sender: its line" wait_for is 1 count_line "$IDLE"
check "stalled sender: nothing added" is 0 count_line "Add Job: $WORK/jobs/half"

# Thousands of connections of this user held open, and a forwarding start among them.
crowd() {  # crowd [as_nobody] COUNT NAME: holds COUNT connections in the background until ended
  rm -f "$READY/${!#}"
  "${@:1:$#-2}" /usr/bin/python3 "$CLIENT" crowd "${@: -2:1}" "$READY/${!#}" &
  CROWD=$!
  CHILDREN+=("$CROWD")
  wait_for test -e "$READY/${!#}"
}
end_crowd() { kill "$CROWD" && wait_exit "$CROWD" 2>/dev/null || true; }
check "5000 connections of this user open" crowd 5000 mine
check "held: told once for the crowd" wait_for is 1 count_line "$CROWDED"
check "held: the instance holds no more than its bound" \
  test "$(descriptors)" -le $((held_before + 128 + 16))
ticket "$WORK/jobs/among mine.job"
check "among this user's crowd: a forwarding start ends with status 0" \
  "$APP/quillaven" "$WORK/jobs/among mine.job"
check "among this user's crowd: listed" wait_for listed "$WORK/jobs/among mine.job"
let_go() { [ "$(descriptors)" -le $((held_before + 16)) ]; }
check "held: each one still held is ended in time" wait_for let_go
check "held: each with its line" test "$(count_line "$IDLE")" -ge 100
check "held: still told once" is 1 count_line "$CROWDED"
end_crowd

# Connections of another user held open: each refused at once, and a forwarding start gets
# through meanwhile.
check "3000 connections of another user open" crowd as_nobody 3000 theirs
check "another user's: each refused" wait_for is 3000 count_line "$FOREIGN"
ticket "$WORK/jobs/among theirs.job"
check "among another user's crowd: a forwarding start ends with status 0" \
  "$APP/quillaven" "$WORK/jobs/among theirs.job"
check "among another user's crowd: listed" wait_for listed "$WORK/jobs/among theirs.job"
check "another user's: none held" let_go
end_crowd

# Another user sends the path of a ticket of this user, in a folder only this user can enter, on
# thousands of connections that each write and close at once: each is refused, whether it was
# still open when the listener asked who sent it or already gone; nothing is listed, no box
# opens, and the instance's memory does not follow the burst.
mkdir -m 700 "$WORK/private"
ticket "$WORK/private/secret.job"
refusals() {
  echo $(($(count_line "$FOREIGN") + $(count_line "$GONE") - refused_before))
}
GONE="Hand-off refused: sender gone before it could be identified, connection closed unread"
refused_before=$(($(count_line "$FOREIGN") + $(count_line "$GONE")))
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$RUNNING/status"; }
rss_before=$(rss_kib)
check "another user's burst of written and closed connections" \
  as_nobody /usr/bin/python3 "$CLIENT" burst 2000 "$WORK/private/secret.job"
check "the burst: each refused" wait_for is 2000 refusals
check "the burst: nothing listed" is 0 count_line "Add Job: $WORK/private/secret.job"
check "the burst: no box" is 0 grep -c "^quillaven: " "$WORK/running.out"
check "the burst: memory did not follow it" test $(($(rss_kib) - rss_before)) -lt 20480

# Connections of this user opened without pause while forwarding starts come one after another.
rm -f "$READY/churn"
/usr/bin/python3 "$CLIENT" churn "$READY/churn" &
CROWD=$!
CHILDREN+=("$CROWD")
check "a stream of connections of this user" wait_for test -e "$READY/churn"
for i in 1 2 3 4 5; do
  ticket "$WORK/jobs/in stream $i.job"
  check "in the stream: forwarding start $i ends with status 0" \
    "$APP/quillaven" "$WORK/jobs/in stream $i.job"
  check "in the stream: $i listed" wait_for listed "$WORK/jobs/in stream $i.job"
done
end_crowd
check "after the stream: the instance holds no more than its bound" \
  test "$(descriptors)" -le $((held_before + 128 + 16))

check "running instance stops with status 0" stopped_with_0
finish
