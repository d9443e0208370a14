#!/usr/bin/env bash
# The contract for web pages end to end in the Windows program under Wine, driven by a Windows
# program of the same user in the same prefix (web_client.exe, plain Winsock), which Wine's TCP
# table names as the connection's process once it has sent: an ask for access by an origin the
# administrator set in WebOrigins, the printers, a job printed through Wine's spooler into the
# private cupsd byte for byte with its state reaching "printed", the same idempotency key again,
# a listed job deleted with its files, a rebound Host and a foreign Origin refused with their
# run-log lines. Over [::1], where Wine names no process for any connection, the request is
# refused as one whose sender's user is not known, as a Linux program's is (web_test.sh).
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_printers cap
e2e_prefix
e2e_app
SHOP=https://shop.example
CLIENT=$BUILD/tests/web_client.exe
web_listening() { ss -ltnH 'sport = :37052' | grep -q .; }
# send ADDRESS METHOD PATH [HEADER|--body FILE]...: web_client.exe's request; the answer's status
# in STATUS, its body in BODY.
send() {
  local address=$1 method=$2 path=$3 answer
  shift 3
  answer=$("$QUILLAVEN_WINE" "$CLIENT" "$address" 37052 "$method" "$path" "$@" </dev/null |
    tr -d '\r') || true
  STATUS=$(printf '%s\n' "$answer" | head -1)
  BODY=$(printf '%s\n' "$answer" | sed -n 2p)
}
# post_job PRINTER [HEADER]...: the label as a job from the shop; its id in ID.
post_job() {
  local printer=$1
  shift
  send 127.0.0.1 POST /v1/jobs --body "$(winpath "$WORK/label.prn")" "Origin: $SHOP" \
    "Content-Type: application/octet-stream" "Quillaven-Printer: $printer" "$@"
  ID=$(printf '%s' "$BODY" | sed -n 's/.*"id":"\([^"]*\)".*/\1/p')
}
# job_state ID STATE: the job's state as the shop sees it is STATE.
job_state() {
  send 127.0.0.1 GET "/v1/jobs/$1" "Origin: $SHOP"
  [ "$STATUS" = 200 ] && printf '%s' "$BODY" | grep -qF "\"state\":\"$2\""
}
# files_of ID / no_files_of ID: the web job's data file and ticket are both in jobs\ / neither is.
files_of() { [ -f "$APP/jobs/web-$1.dat" ] && [ -f "$APP/jobs/web-$1.dat.job" ]; }
no_files_of() { [ ! -e "$APP/jobs/web-$1.dat" ] && [ ! -e "$APP/jobs/web-$1.dat.job" ]; }
# body_has TEXT: the last answer's body holds TEXT.
body_has() { printf '%s' "$BODY" | grep -qF -- "$1"; }
same_bytes() { cmp -s "$WORK/label.prn" "$(cupsd_captured cap | head -1)"; }
head -c 4096 /dev/urandom >"$WORK/label.prn"
printf '{}' >"$WORK/empty.json"

printf 'MiniToExit=0\r\nWebPrint=true\r\nWebOrigins=%s\r\n' "$SHOP" >"$APP/quillaven.cfg"
start_program
check "listens on 37052 with WebPrint" wait_for web_listening

send 127.0.0.1 POST /v1/access "Origin: $SHOP" "Content-Type: application/json" \
  --body "$(winpath "$WORK/empty.json")"
check "an allowed origin's ask for access: 200" [ "$STATUS" = 200 ]
check "granted at once" [ "$BODY" = '{"granted":true}' ]

send 127.0.0.1 GET /v1/printers "Origin: $SHOP"
check "the printers: 200" [ "$STATUS" = 200 ]
check "the printers list cap" body_has '"name":"cap"'

post_job cap "Quillaven-Name: Label%20%C3%A9t%C3%A9" "Idempotency-Key: order-4711"
FIRST=$ID
check "a job: 201" [ "$STATUS" = 201 ]
check "listed" body_has '"state":"listed"'
check "its state reaches printed" wait_for job_state "$FIRST" printed
check "the queue has one document" wait_for captured_count cap 1
check "byte for byte" same_bytes
check "Delete afte printing removes its data file and ticket" wait_for no_files_of "$FIRST"
check "its name decoded" body_has '"name":"Label été"'
check "listed as a web page's job" wait_for log_has_line \
  "Add Job: $(winpath "$APP/jobs/web-$FIRST.dat.job")"

post_job cap "Idempotency-Key: order-4711"
check "the same key again: 200" [ "$STATUS" = 200 ]
check "the first job's id" [ "$ID" = "$FIRST" ]
check "nothing printed again" captured_count cap 1

post_job nowhere
NOWHERE=$ID
check "a job for a printer that is not there: 201" [ "$STATUS" = 201 ]
check "it fails" wait_for job_state "$NOWHERE" failed
check "its files are in jobs\\" files_of "$NOWHERE"
send 127.0.0.1 DELETE "/v1/jobs/$NOWHERE" "Origin: $SHOP"
check "DELETE of a listed job: 200" [ "$STATUS" = 200 ]
check "deleted" body_has '"state":"deleted"'
check "its files gone" no_files_of "$NOWHERE"
send 127.0.0.1 DELETE "/v1/jobs/$FIRST" "Origin: $SHOP"
check "DELETE of a printed job: 409" [ "$STATUS" = 409 ]
send 127.0.0.1 GET "/v1/jobs/$FIRST" "Origin: https://other.example"
check "another origin's look at it: refused" [ "$STATUS" = 403 ]

# Wine's IPv6 table names no process for any connection, a Windows program's included.
send ::1 GET /v1/printers "Host: [::1]:37052" "Origin: $SHOP"
check "over [::1], whose sender Wine does not name: 403" [ "$STATUS" = 403 ]
check "over [::1]: its line" wait_for log_has_line \
  "Web request refused: the sender's user is not known (origin $SHOP)"

send 127.0.0.1 GET /v1/printers "Host: evil.example:37052" "Origin: $SHOP"
check "a rebound Host: 403" [ "$STATUS" = 403 ]
check "a rebound Host: its line" wait_for log_has_line \
  "Web request refused: Host not allowed (origin $SHOP)"
send 127.0.0.1 POST /v1/jobs --body "$(winpath "$WORK/label.prn")" \
  "Origin: https://evil.example" "Content-Type: application/octet-stream" "Quillaven-Printer: cap"
check "a foreign Origin's job: 403" [ "$STATUS" = 403 ]
check "a foreign Origin: its line" wait_for log_has_line \
  "Web request refused: origin not allowed (origin https://evil.example)"
check "nothing more printed" captured_count cap 1

check "still running" program_running
check "the window closes" drive close "$MAIN"
check "the program ends with status 0" program_ended_with 0
[ "$FAILED" -eq 0 ] || show_failure_context
finish
