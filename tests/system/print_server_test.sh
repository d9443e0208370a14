#!/usr/bin/env bash
# Printing through a print server on another host, as shops with many desks print: a private
# cupsd in a second network namespace, joined to the test's by a veth pair, and the real program
# pointed at it with CUPS_SERVER. A job prints whole; then the link is cut so that every packet is
# dropped (a dead network link), and start-up, the printer's state, Print, Cancel and the
# program's end each still take a bounded time.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

LIMIT_MS=10000  # the program's bounds are 2 to 3 s; this leaves room for a busy machine

# --- The server host: a network namespace of its own with only the two test addresses.
SERVER_ADDRESS=10.213.0.2
SERVER_MAC=02:51:0a:00:00:02
unshare --net sleep 3600 &
SERVER_NS=$!
CHILDREN+=("$SERVER_NS")
server_ns_ready() { [ "$(readlink /proc/$SERVER_NS/ns/net)" != "$(readlink /proc/$$/ns/net)" ]; }
wait_for server_ns_ready
IN_SERVER=(nsenter --net=/proc/$SERVER_NS/ns/net)
ip link add veth0 type veth peer name veth1 address "$SERVER_MAC"
ip link set veth1 netns "$SERVER_NS"
ip addr add 10.213.0.1/30 dev veth0
ip link set veth0 up
"${IN_SERVER[@]}" ip addr add "$SERVER_ADDRESS/30" dev veth1
"${IN_SERVER[@]}" ip link set veth1 up
"${IN_SERVER[@]}" ip link set lo up
# The server's link goes down and stays known, so packets to it vanish without an answer.
cut_link() {
  ip neigh replace "$SERVER_ADDRESS" lladdr "$SERVER_MAC" nud permanent dev veth0 &&
    "${IN_SERVER[@]}" ip link set veth1 down
}
mend_link() { "${IN_SERVER[@]}" ip link set veth1 up; }

CUPSD_IN=("${IN_SERVER[@]}")
CUPSD_LISTEN=$SERVER_ADDRESS:631
cupsd_start
cupsd_add_queue cap
cupsd_share_queue cap
xsession_start
a11y_start

mkdir -p "$APP/jobs"
SMALL=$APP/jobs/a.prn
head -c 300000 /dev/urandom >"$SMALL"
cp "$SMALL" "$WORK/small.copy"
printf 'file=%s\nname=Labels\nprinter=cap\n' "$SMALL" >"$SMALL.job"
BIG=$APP/jobs/b.prn
truncate -s 4G "$BIG"
printf 'file=%s\nname=Big\nprinter=cap\n' "$BIG" >"$BIG.job"

# The program reaches the scheduler over the network only; the test's own tools keep its socket.
start_program() {
  : >"$WORK/running.out"  # what an earlier instance wrote is never read as this one's
  CUPS_SERVER=$SERVER_ADDRESS:631 "$APP/quillaven" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  CHILDREN+=("$RUNNING")
}

# --- Over a working link: a job prints whole.
start_program
check "the program is on the accessibility bus" wait_for $A11Y find "Job Labels"
check "the report lists the server's printer" wait_for log_has_line $'\t* cap'
check "the panel sees the server's printer" wait_for $A11Y find "Printer idle, accepting jobs"
check "Print pressed" $A11Y press Print
check "the job prints, its files go" wait_for test ! -e "$SMALL" -a ! -e "$SMALL.job"
check "the server printed it whole" cmp -s "$(cupsd_captured cap | head -1)" "$WORK/small.copy"

# --- The link is cut: the panel says so, and Print fails within its bound.
check "the link is cut" cut_link
check "the panel says the service does not answer" \
  wait_for $A11Y find "The print service does not answer"
START=$(now_ms)
check "Print pressed with the link cut" $A11Y press Print
check "the panel says printing failed" \
  wait_for $A11Y find "Printing failed: see the run log. The job's files are kept."
PRINT_MS=$(since "$START")
check "Print failed within the bound (took $PRINT_MS ms)" test "$PRINT_MS" -lt "$LIMIT_MS"
check "the failure is logged" log_has_line "Error: OpenPrinter()"

# --- The link is cut while a copy is sent: Cancel ends the press within its bound.
under_way() {
  [ -n "$(find "$CUPSD_DIR/tmp" "$CUPSD_DIR/spool" -type f -newer "$WORK/marker" -size +20M)" ]
}
print_until_cut() {
  mend_link || return 1
  wait_for $A11Y find "Printer idle, accepting jobs" || return 1
  touch "$WORK/marker"
  $A11Y press Print || return 1
  wait_for under_way || return 1
  cut_link
}
check "cancel: the link is cut while the copy is sent" print_until_cut
START=$(now_ms)
check "cancel: Cancel pressed" $A11Y press Cancel
check "cancel: the panel says cancelled" \
  wait_for $A11Y find "Printing cancelled. The job's files are kept."
CANCEL_MS=$(since "$START")
check "cancel: within the bound (took $CANCEL_MS ms)" test "$CANCEL_MS" -lt "$LIMIT_MS"

# --- The link is cut while a copy is sent: the program ends within its bound, status 0.
check "end: the link is cut while the copy is sent" print_until_cut
START=$(now_ms)
check "end: ends with status 0" stopped_with_0
END_MS=$(since "$START")
check "end: within the bound (took $END_MS ms)" test "$END_MS" -lt "$LIMIT_MS"
check "end: the job's files stay" test -e "$BIG" -a -e "$BIG.job"

# --- Start-up with the link cut: the window and the job come within the bound.
START=$(now_ms)
start_program
check "cut start-up: the job's panel is on screen" wait_for $A11Y find "Job Big"
STARTUP_MS=$(since "$START")
check "cut start-up: within the bound (took $STARTUP_MS ms)" test "$STARTUP_MS" -lt "$LIMIT_MS"
check "cut start-up: the enumeration failure is logged" \
  wait_for log_has_line "EnumPrinters failed: 1282"
check "cut start-up: the panel says the service does not answer" \
  wait_for $A11Y find "The print service does not answer"
START=$(now_ms)
check "cut start-up: ends with status 0" stopped_with_0
END_MS=$(since "$START")
check "cut start-up: ended within the bound (took $END_MS ms)" test "$END_MS" -lt "$LIMIT_MS"
[ "$FAILED" -eq 0 ] || { run_log | tail -40; cat "$WORK/running.out"; } >&2
finish
