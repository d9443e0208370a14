#!/usr/bin/env bash
# The endpoint for web pages in the real program against a private CUPS scheduler: no port unless
# "Let web pages print" is set; each printer's state and the default as the scheduler gives them; a
# job sent printed byte for byte and its state followed to "printed"; the same idempotency key
# answered with the first job and printed once; another origin's job not found; a table of hostile
# requests each refused with a run-log line and nothing printed; a request of another user; 200
# idle connections while a job goes through.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT
HERE=$(cd "$(dirname "$0")" && pwd)
CLIENT=$HERE/web_client.py
CFG=$APP/quillaven.cfg
SHOP=https://shop.example
chmod 755 "$WORK"  # the other user's client must reach the helper

cupsd_start
cupsd_add_queue cap
cupsd_add_queue spare
OUT=$CUPSD_DIR/out/cap
captures() { find "$OUT" -name '*.data' 2>/dev/null | wc -l; }
has_captures() { [ "$(captures)" -ge "$1" ]; }
web_listening() { ss -ltnH 'sport = :37052' | grep -q .; }
# ask METHOD PATH [ARGS...]: one request; its status in STATUS, its body in BODY.
ask() {
  local answer
  answer=$(/usr/bin/python3 "$CLIENT" ask "$@") || return 1
  STATUS=$(head -1 <<<"$answer")
  BODY=$(tail -n +2 <<<"$answer")
}
field() { /usr/bin/python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$BODY" "$1"; }
refused() { wait_for log_has_line "Web request refused: $1"; }

# Off by default: no port.
printf 'MiniToExit=1\n' >"$CFG"
start_running
check "no port without WebPrint" bash -c "! ss -ltnH 'sport = :37052' | grep -q ."
check "ends with status 0" stopped_with_0
rm -rf "$APP/log"

printf 'MiniToExit=1\nWebPrint=true\nWebOrigins=%s http://localhost:8080\n' "$SHOP" >"$CFG"
start_running
check "listens on 37052 with WebPrint" wait_for web_listening
check "logs it" wait_for log_has_line "Web pages may print: listening on port 37052"
check "on 127.0.0.1 and [::1] only" bash -c \
  "[ \"\$(ss -ltnH 'sport = :37052' | awk '{print \$4}' | sort | tr '\n' ' ')\" = '127.0.0.1:37052 [::1]:37052 ' ]"

ask GET /v1/printers "Origin:$SHOP"
check "printers listed" bash -c "[ '$STATUS' = 200 ] && grep -qF '\"name\":\"cap\"' <<<'$BODY'"
# printer_is NAME STATE DEFAULT: the list says so of the printer.
printer_is() {
  ask GET /v1/printers "Origin:$SHOP" && /usr/bin/python3 -c '
import json, sys
printers = {p["name"]: p for p in json.loads(sys.argv[1])["printers"]}
p = printers.get(sys.argv[2])
sys.exit(0 if p and p["state"] == sys.argv[3] and str(p["default"]).lower() == sys.argv[4] else 1)
' "$BODY" "$1" "$2" "$3"
}
check "an idle printer is idle, no default" printer_is spare idle false
cupsdisable spare
lpadmin -d spare
check "a disabled printer is stopped, and the default" printer_is spare stopped true
check "the other is idle and not the default" printer_is cap idle false
cupsenable spare

# The job events of this origin, as a page's EventSource reads them.
curl -sN --max-time 120 -H "Origin: $SHOP" http://127.0.0.1:37052/v1/events >"$WORK/events" &
EVENTS=$!
CHILDREN+=("$EVENTS")
curl -sN --max-time 120 -H "Origin: http://localhost:8080" http://127.0.0.1:37052/v1/events \
  >"$WORK/other-events" &
CHILDREN+=("$!")
events_open() { [ "$(ss -tnH state established 'sport = :37052' | wc -l)" -ge 2 ]; }
check "two event streams open" wait_for events_open

# A job: 201, listed, then printed byte for byte.
head -c 4096 /dev/urandom >"$WORK/label"
ask POST /v1/jobs "Origin:$SHOP" Content-Type:application/octet-stream Quillaven-Printer:cap \
  "Quillaven-Name:Label%20%C3%A9" Quillaven-Copies:2 --body "$WORK/label"
check "a job answered 201 listed" bash -c "[ '$STATUS' = 201 ] && grep -qF '\"state\":\"listed\"' <<<'$BODY'"
ID=$(field id)
check "its two copies printed" wait_for has_captures 2
check "byte for byte" bash -c "for f in '$OUT'/*.data; do cmp -s \"\$f\" '$WORK/label' || exit 1; done"
printed_state() { ask GET "/v1/jobs/$ID" "Origin:$SHOP" && [ "$(field state)" = printed ] && [ "$(field printed)" = 2 ]; }
check "its state reaches printed, both copies" wait_for printed_state
check "with its name" bash -c "[ \"\$(/usr/bin/python3 -c 'import json,sys; print(json.loads(sys.argv[1])[\"name\"])' '$BODY')\" = 'Label é' ]"
ask GET "/v1/jobs/$ID" "Origin:http://localhost:8080"
check "another origin does not find it" [ "$STATUS" = 404 ]
event_of() { grep -q "^data: {.*\"id\":\"$ID\".*\"state\":\"$1\"" "$WORK/events"; }
check "the stream told it listed" wait_for event_of listed
check "then printing" wait_for event_of printing
check "then printed" wait_for event_of printed
check "as job events, numbered" bash -c "grep -qx 'event: job' '$WORK/events' && grep -qx 'id: 1' '$WORK/events'"
check "the other origin's stream told nothing" [ ! -s "$WORK/other-events" ]
resumed() {
  curl -sN --max-time 2 -H "Origin: $SHOP" -H "Last-Event-ID: 1" http://127.0.0.1:37052/v1/events \
    >"$WORK/resumed" || true
  ! grep -qx 'id: 1' "$WORK/resumed" && grep -qx 'id: 2' "$WORK/resumed"
}
check "Last-Event-ID resumes after that event" resumed
ask DELETE "/v1/jobs/$ID" "Origin:$SHOP"
check "a printed job is not deleted" [ "$STATUS" = 409 ]

# The same key twice: one job, printed once.
printf 'receipt' >"$WORK/receipt"
ask POST /v1/jobs "Origin:$SHOP" Content-Type:application/octet-stream Quillaven-Printer:cap \
  Idempotency-Key:order-4711 --body "$WORK/receipt"
check "a keyed job answered 201" [ "$STATUS" = 201 ]
FIRST=$(field id)
ask POST /v1/jobs "Origin:$SHOP" Content-Type:application/octet-stream Quillaven-Printer:cap \
  Idempotency-Key:order-4711 --body "$WORK/receipt"
check "the same key again answered 200 with the first id" bash -c "[ '$STATUS' = 200 ] && [ '$(field id)' = '$FIRST' ]"
check "printed once" wait_for has_captures 3
ask POST /v1/jobs "Origin:$SHOP" Content-Type:application/octet-stream Quillaven-Printer:cap \
  Quillaven-Copies:0 --body "$WORK/receipt"
check "copies out of range refused" [ "$STATUS" = 400 ]

# Hostile requests: each refused with its line, nothing printed.
ask GET /v1/printers "Origin:$SHOP" --host evil.example:37052
check "rebound Host: 403" [ "$STATUS" = 403 ]
check "rebound Host: line" refused "Host not allowed (origin $SHOP)"
ask POST /v1/jobs Content-Type:application/octet-stream Quillaven-Printer:cap --body "$WORK/receipt"
check "no Origin: 403" [ "$STATUS" = 403 ]
check "no Origin: line" refused "no Origin (origin none)"
ask POST /v1/jobs Origin:null Content-Type:application/octet-stream Quillaven-Printer:cap --body "$WORK/receipt"
check "null Origin: 403" [ "$STATUS" = 403 ]
check "null Origin: line" refused "Origin null (origin null)"
ask POST /v1/jobs Origin:https://evil.example Content-Type:application/octet-stream Quillaven-Printer:cap --body "$WORK/receipt"
check "foreign Origin: 403" [ "$STATUS" = 403 ]
check "foreign Origin: line" refused "origin not allowed (origin https://evil.example)"
ask POST /v1/jobs "Origin:$SHOP" Content-Type:text/plain Quillaven-Printer:cap --body "$WORK/receipt"
check "text/plain: 415" [ "$STATUS" = 415 ]
ask POST /v1/jobs "Origin:$SHOP" Content-Type:application/x-www-form-urlencoded Quillaven-Printer:cap --body "$WORK/receipt"
check "form post: 415" [ "$STATUS" = 415 ]
check "simple posts: line" refused "content type not accepted (origin $SHOP)"
head -c $((64 * 1024 * 1024 + 1)) /dev/zero >"$WORK/huge"
ask POST /v1/jobs "Origin:$SHOP" Content-Type:application/octet-stream Quillaven-Printer:cap --body "$WORK/huge"
check "oversized body: 413" [ "$STATUS" = 413 ]
check "oversized body: line" refused "body too large (origin none)"
ask GET /v1/printers "Origin:$SHOP" "X-Pad:$(head -c 17000 /dev/zero | tr '\0' a)"
check "oversized headers: 431" [ "$STATUS" = 431 ]
check "oversized headers: line" refused "headers too large (origin none)"
other_user() {
  local answer
  answer=$(setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 "$CLIENT" ask GET /v1/printers "Origin:$SHOP")
  [ "$(head -1 <<<"$answer")" = 403 ]
}
check "another user: 403" other_user
check "another user: line" refused "sent by another user (origin $SHOP)"
check "nothing more printed" [ "$(captures)" -eq 3 ]

# 200 idle connections (over the limit of 64) while a real job goes through.
/usr/bin/python3 "$CLIENT" idle 200 "$WORK/idle-ready" &
IDLE=$!
CHILDREN+=("$IDLE")
check "200 connections opened" wait_for test -e "$WORK/idle-ready"
ask POST /v1/jobs "Origin:$SHOP" Content-Type:application/octet-stream Quillaven-Printer:cap --body "$WORK/receipt"
check "a job goes through beside them" [ "$STATUS" = 201 ]
check "and prints" wait_for has_captures 4
check "the waiting ones made room: line" refused "too many connections; the one waiting longest closed (origin none)"
check "the idle ones are closed after the bound: line" \
  wait_for log_has_line "Web request refused: no whole request within the bound (origin none)"
kill "$IDLE"

check "still running" kill -0 "$RUNNING"
check "ends with status 0" stopped_with_0
finish
