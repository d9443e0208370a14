#!/usr/bin/env bash
# The hand-off listener of a running instance against real forwarding starts and raw clients:
# texts in pieces, order, a path handed over twice, a reset connection, connections of another
# user, a burst of forwarding starts, and the port held by another program at start-up.
source "$(dirname "$0")/lib.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
CLIENT=$HERE/handoff_client.py
CFG=$APP/quillaven.cfg
chmod 755 "$WORK"  # the other user's programs must reach the copied program and the helper

lines() { run_log | tr -d '\r'; }
# count_line LINE: how often LINE stands alone in the run log.
count_line() { lines | LC_ALL=C grep -cxF -- "$1" || true; }
count_starting() { lines | LC_ALL=C grep -cF -- "$1" || true; }
box_count() { LC_ALL=C grep -cxF -- "quillaven: $1" "$WORK/running.out" || true; }
# is N COMMAND...: COMMAND prints the number N.
is() { [ "$("${@:2}")" -eq "$1" ]; }
ticket() {  # ticket PATH: a data file PATH.data and the ticket PATH
  printf 'data' >"$1.data"
  printf 'file=%s\nname=n\nprinter=none\n' "$1.data" >"$1"
}
listed() { [ "$(count_line "Lock file successfully: $1")" -eq 1 ]; }
# Waits up to ~60 s for a command to succeed: for the burst, which takes longer than one text.
wait_minute() { wait_until 60 "$@"; }

# stop PID: ends the instance with a stop signal, by force after ~10 s; its exit status.
stop() {  # stop PID: a stop signal, then at most 10 s before it is killed outright
  kill -TERM "$1"
  local status=0
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
  wait_exit "$1" || status=$?
  return "$status"
}

# The port held by another program: start-up ends with the socket error in the box and the
# settings are not saved. Run first, while no closed connection of this test lingers on the port.
hold_port() {  # hold_port ADDRESS listen|bind READY: holds port 37051 on ADDRESS in the given way
  exec /usr/bin/python3 -c 'import socket, sys, time
s = socket.socket()
if sys.argv[2] == "listen":
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((sys.argv[1], 37051))
if sys.argv[2] == "listen":
    s.listen(5)
open(sys.argv[3], "w").close()
time.sleep(600)' "$@"
}
port_held() {  # port_held ADDRESS HOW EXPECTED-BOX-TEXT
  rm -f "$WORK/held"
  printf 'MiniToExit=1\n' >"$CFG"
  hold_port "$1" "$2" "$WORK/held" &
  local holder=$!
  CHILDREN+=("$holder")
  wait_for test -e "$WORK/held" || return 1
  # Emptied here, not by the start's own redirection: until the started shell has opened it, the
  # wait below would read the box of the check before.
  : >"$WORK/running.out"
  "$APP/quillaven" >"$WORK/running.out" 2>&1 &
  local instance=$!
  CHILDREN+=("$instance")
  local shown=0
  wait_for is 1 box_count "$3" && shown=1
  local status=0
  stop "$instance" || status=$?
  kill "$holder"
  wait_exit "$holder" 2>/dev/null || true
  rm -rf "$APP/log"
  [ "$shown" -eq 1 ] && [ "$status" -eq 0 ] && cmp -s "$CFG" <(printf 'MiniToExit=1\n')
}
IN_USE="Windows socket error: Address already in use (98), on API"
check "port held by a loopback listener" port_held 127.0.0.1 listen "$IN_USE 'bind'"
check "port held by a listener on every address" port_held 0.0.0.0 listen "$IN_USE 'bind'"
check "port bound but not listened on" port_held 127.0.0.1 bind "$IN_USE 'bind'"

printf 'MiniToExit=1\n' >"$CFG"
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
wait_for has_run_log
wait_for listening
mkdir -p "$WORK/my jobs"

# One text in several pieces, and texts the forwarding start never sends: each arrives whole and
# unchanged, as one ticket path.
SPLIT="$WORK/my jobs/\"q\" split.job  "
LEAD="$WORK/my jobs/  	lead.job"
EIGHT_BIT="$WORK/my jobs/caf"$'\xe9'".job"
for path in "$SPLIT" "$LEAD" "$EIGHT_BIT"; do ticket "$path"; done
pieces() { /usr/bin/python3 "$CLIENT" pieces "$@" >"$WORK/answer"; }
# answered TEXT: the listener's answer to the last pieces sent was TEXT and a line feed.
answered() { cmp -s "$WORK/answer" <(printf '%s\n' "$1"); }
check "three pieces sent" pieces "$WORK/my jobs/" "\"q\" split" ".job  "
check "three pieces are one path" wait_for listed "$SPLIT"
check "three pieces: answered once listed" answered "taken"
check "blanks and a tab before the name" pieces "$LEAD"
check "blanks and tab kept" wait_for listed "$LEAD"
check "8-bit name sent" pieces "$EIGHT_BIT"
check "8-bit name kept" wait_for listed "$EIGHT_BIT"

# The longest text one hand-off carries, the system's path limit of 4096 bytes: in pieces, it
# arrives whole. A longer text is refused with a line of its own and its connection reset, also
# one that never closes; the instance's memory does not grow with it, and the listener goes on.
xs() { head -c "$1" /dev/zero | tr '\0' x; }
AT_BOUND="$WORK/$(xs $((4096 - ${#WORK} - 5))).job"
check "text at the bound is 4096 bytes" test "$(printf %s "$AT_BOUND" | wc -c)" -eq 4096
check "text at the bound sent in pieces" pieces "${AT_BOUND:0:2000}" "${AT_BOUND:2000}"
check "text at the bound whole" wait_for is 1 count_line "Add Job: $AT_BOUND"
check "text at the bound: its box" wait_for is 1 box_count "Cannot open file $AT_BOUND."
check "text at the bound: the sender told why" answered "refused: Cannot open file $AT_BOUND"
too_long() { count_line "Hand-off refused: text longer than 4096 bytes"; }
check "one byte over the bound sent" pieces "${AT_BOUND}y"
check "one byte over: refused with its line" wait_for is 1 too_long
check "one byte over: no answer" test ! -s "$WORK/answer"
check "far over the bound sent" pieces "$WORK/$(xs 70000).job"
check "far over: refused" wait_for is 2 too_long
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$RUNNING/status"; }
rss_before=$(rss_kib)
check "a connection that never closes is ended" /usr/bin/python3 "$CLIENT" flood "$(xs 1024)"
check "never closed: refused" wait_for is 3 too_long
check "never closed: memory did not follow the flood" test $(($(rss_kib) - rss_before)) -lt 20480
check "over the bound: nothing added" is 0 count_starting "Add Job: $AT_BOUND"y
status=0
"$APP/quillaven" "${AT_BOUND}y" 2>"$WORK/err" || status=$?
check "over the bound: a forwarding start says so" \
  grep -qxF "Windows socket error: File name too long (36), on API 'send'" "$WORK/err"
check "over the bound: forwarding status 1" test "$status" -eq 1
check "over the bound: not even sent" is 3 too_long

# Two forwarding starts one after the other: two panels, in the order of the starts.
ticket "$WORK/my jobs/first.job"
ticket "$WORK/my jobs/second.job"
check "first forwarded" "$APP/quillaven" "$WORK/my jobs/first.job"
check "second forwarded" "$APP/quillaven" "$WORK/my jobs/second.job"
check "both listed" wait_for listed "$WORK/my jobs/second.job"
listed_order() {
  lines | grep -xF -e "Lock file successfully: $WORK/my jobs/first.job" \
    -e "Lock file successfully: $WORK/my jobs/second.job"
}
check "in order" test "$(listed_order)" = "$(printf 'Lock file successfully: %s\n' \
  "$WORK/my jobs/first.job" "$WORK/my jobs/second.job")"

# The same path twice: one panel; the second hand-off is a line in the run log, not a box; the
# program and the listener go on.
TWICE="$WORK/my jobs/twice.job"
ticket "$TWICE"
check "twice: first start" "$APP/quillaven" "$TWICE"
check "twice: first listed" wait_for listed "$TWICE"
check "twice: second start" "$APP/quillaven" "$TWICE"
check "twice: second hand-off's line" \
  wait_for is 1 count_line "Hand-off of a job listed already: $TWICE"
check "twice: no box" is 0 box_count "Cannot open file $TWICE."
check "twice: listed once" is 1 count_line "Add Job: $TWICE"
check "twice: one panel" listed "$TWICE"
ticket "$WORK/my jobs/after twice.job"
check "after the error: next start" "$APP/quillaven" "$WORK/my jobs/after twice.job"
check "after the error: still listed" wait_for listed "$WORK/my jobs/after twice.job"

# A connection reset after its first bytes were read: the socket error in the box, nothing added,
# the listener goes on.
check "reset sent" /usr/bin/python3 "$CLIENT" reset "$WORK/my jobs/cut"
check "reset: asynchronous socket error" wait_for is 1 box_count "Asynchronous socket error 104."
check "reset: nothing added" is 0 count_line "Add Job: $WORK/my jobs/cut"
ticket "$WORK/my jobs/after reset.job"
check "after the reset: next start" "$APP/quillaven" "$WORK/my jobs/after reset.job"
check "after the reset: still listed" wait_for listed "$WORK/my jobs/after reset.job"

# Another user: a connection that waits for the listener is closed unread and logged; a
# forwarding start of that user does not send to this user's listener; nothing is added.
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
ticket "$WORK/my jobs/foreign.job"
check "foreign connection closed by the listener" \
  as_nobody /usr/bin/python3 "$CLIENT" pieces "$WORK/my jobs/foreign.job"
check "foreign connection logged" \
  wait_for is 1 count_line "Hand-off refused: connection of user 65534 closed unread"
ticket "$WORK/my jobs/foreign fast.job"
chown 65534:65534 "$WORK/my jobs/foreign fast.job" "$WORK/my jobs/foreign fast.job.data"
refusals_before=$(count_starting "Hand-off refused: ")
check "foreign text sent and closed at once" \
  as_nobody /usr/bin/python3 "$CLIENT" close "$WORK/my jobs/foreign fast.job"
check "foreign closed connection logged" \
  wait_for is $((refusals_before + 1)) count_starting "Hand-off refused: "
refusals_before=$(count_starting "Hand-off refused: ")
status=0
as_nobody "$APP/quillaven" "$WORK/my jobs/foreign.job" 2>"$WORK/err" || status=$?
check "foreign forwarding start: status 1" test "$status" -eq 1
check "foreign forwarding start: refused to send" \
  grep -qxF "Windows socket error: Permission denied (13), on API 'connect'" "$WORK/err"
# Its connection is refused by the listener too, as another user's or as gone, whichever the
# listener meets first.
check "foreign forwarding start: its connection refused" \
  wait_for is $((refusals_before + 1)) count_starting "Hand-off refused: "
# A sender that writes and closes at once, accepted only once it has gone (the instance stopped
# meanwhile), so the kernel can no longer name it: whoever it was and whatever it names, its
# text is refused with a line of its own.
sent_while_stopped() {  # sent_while_stopped [as_nobody] PATH
  kill -STOP "$RUNNING"
  local status=0
  "${@:1:$#-1}" /usr/bin/python3 "$CLIENT" close "${!#}" || status=$?
  kill -CONT "$RUNNING"
  return "$status"
}
GONE="Hand-off refused: sender gone before it could be identified, connection closed unread"
gone() { echo $(($(count_line "$GONE") - gone_before)); }
gone_before=$(count_line "$GONE")  # the foreign senders above may have gone before they were named
ticket "$WORK/my jobs/gone mine.job"
check "gone sender: sent and closed" sent_while_stopped "$WORK/my jobs/gone mine.job"
check "gone sender of this user: refused" wait_for is 1 gone
ticket "$WORK/my jobs/gone theirs.job"
chown 65534:65534 "$WORK/my jobs/gone theirs.job" "$WORK/my jobs/gone theirs.job.data"
check "gone sender, another user's ticket: sent" \
  sent_while_stopped as_nobody "$WORK/my jobs/gone theirs.job"
check "gone sender, another user's ticket: refused" wait_for is 2 gone
# Uid 65534 names a ticket of this user in a folder only this user can enter.
mkdir -m 700 "$WORK/private"
ticket "$WORK/private/gone secret.job"
check "gone sender, this user's private ticket: sent" \
  sent_while_stopped as_nobody "$WORK/private/gone secret.job"
check "gone sender, this user's private ticket: refused" wait_for is 3 gone
check "gone senders: nothing added" is 0 count_starting "Add Job: $WORK/my jobs/gone "
check "gone senders: the private ticket not added" \
  is 0 count_starting "Add Job: $WORK/private/"
check "gone senders: no box" is 0 box_count "Cannot open file $WORK/my jobs/gone theirs.job."

ticket "$WORK/my jobs/after foreign.job"
check "after the foreign user: next start" "$APP/quillaven" "$WORK/my jobs/after foreign.job"
check "after the foreign user: listed" wait_for listed "$WORK/my jobs/after foreign.job"
check "foreign: nothing added" is 0 count_line "Add Job: $WORK/my jobs/foreign.job"
check "foreign: nothing added at once" is 0 count_line "Add Job: $WORK/my jobs/foreign fast.job"

# A burst of forwarding starts at once: every one ends with status 0 and every job is listed
# exactly once.
BURST=200
refused() { lines | grep -c '^Hand-off refused: ' || true; }
refused_before=$(refused)
mkdir "$WORK/burst"
for i in $(seq "$BURST"); do ticket "$WORK/burst/t$i.job"; done
burst_pids=()
for i in $(seq "$BURST"); do
  "$APP/quillaven" "$WORK/burst/t$i.job" 2>>"$WORK/burst.err" &
  burst_pids+=($!)
  CHILDREN+=($!)
done
burst_failed=0
for pid in "${burst_pids[@]}"; do wait_exit "$pid" || burst_failed=$((burst_failed + 1)); done
burst_listed() {
  [ "$(lines | sed -n "s|^Lock file successfully: \($WORK/burst/t[0-9]*\.job\)$|\1|p" | sort -u |
    wc -l)" -eq "$BURST" ]
}
check "burst: every start ends with status 0" test "$burst_failed" -eq 0
check "burst: every job listed" wait_minute burst_listed
burst_added() { lines | grep -c "^Add Job: $WORK/burst/" || true; }
check "burst: each added once" is "$BURST" burst_added
check "burst: none refused" is "$refused_before" refused
if [ "$burst_failed" -ne 0 ] || ! burst_listed; then sort "$WORK/burst.err" | uniq -c >&2; fi

# A stop signal still ends the run the orderly way, with the boxes above still open.
status=0
stop "$RUNNING" || status=$?
check "running instance stops with status 0" test "$status" -eq 0
check "settings saved at the end" cmp -s "$CFG" <(printf 'MiniToExit=true\r\n')

finish
