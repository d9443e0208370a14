#!/usr/bin/env bash
# "Let web pages print" on the Settings page, through the accessibility bus: ticked, the port
# answers at once; unticked, it is closed at once. An origin allowed through the prompt appears in
# the list of those allowed; "Remove" takes it out of the settings file at once, and its next job
# is refused with nothing written.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
CLIENT=$HERE/web_client.py
SHOP=https://shop.example
LIST="Web pages allowed to print"

xsession_start
a11y_start
web_listening() { ss -ltnH 'sport = :37052' | grep -q .; }
web_closed() { ! web_listening; }
access() {
  printf '{}' >"$WORK/empty.json"
  /usr/bin/python3 "$CLIENT" ask POST /v1/access "Origin:$1" Content-Type:application/json \
    --body "$WORK/empty.json" >"$2.part" && mv "$2.part" "$2" &
  CHILDREN+=("$!")
}
answered() { [ -e "$1" ] && [ "$(cat "$1")" = "$(printf '%s\n%s' "$2" "$3")" ]; }
prompt() { printf '%s wants to print on this computer.' "$1"; }
listed() { $A11Y find "$1" "$LIST"; }
not_listed() { ! listed "$1"; }
saved_without_shop() { ! grep -q "$SHOP" "$APP/quillaven.cfg"; }

printf 'MiniToExit=false\n' >"$APP/quillaven.cfg"
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "on the accessibility bus" wait_for $A11Y find Jobs
check "off by default: no port" web_closed
$A11Y press Settings
check "the box is on the Settings page, named" wait_for $A11Y find "Let web pages print"
check "so is the list of the origins allowed" $A11Y find "$LIST"
check "and Remove" $A11Y find Remove
$A11Y unnamed >"$WORK/unnamed" || true
check "every control has a name" test ! -s "$WORK/unnamed"
[ -s "$WORK/unnamed" ] && sed 's/^/  unnamed: /' "$WORK/unnamed" >&2

check "ticked" $A11Y press "Let web pages print"
check "the port answers at once" wait_for web_listening
check "logged" wait_for log_has_line "Web pages may print: listening on port 37052"
check "unticked" $A11Y press "Let web pages print"
check "the port is closed at once" wait_for web_closed
check "logged" wait_for log_has_line "Web pages may print no more: the port is closed"
check "ticked again" $A11Y press "Let web pages print"
check "the port answers again" wait_for web_listening

access "$SHOP" "$WORK/shop"
check "the prompt shows" wait_for $A11Y find "$(prompt "$SHOP")"
check "Allow pressed" $A11Y press Allow "$(prompt "$SHOP")"
check "the page is told it may print" wait_for answered "$WORK/shop" 200 '{"granted":true}'
check "the origin appears in the list" wait_for listed "$SHOP"
check "it is in the settings file at once" grep -q "WebOrigins=$SHOP" "$APP/quillaven.cfg"
/usr/bin/python3 "$CLIENT" ask GET /v1/printers "Origin:$SHOP" >"$WORK/printers.answer"
STATUS=$(head -1 "$WORK/printers.answer")
check "the allowed origin passes the checks" [ "$STATUS" != 403 ]

check "its row selected" $A11Y select "$SHOP" "$LIST"
check "Remove pressed" $A11Y press Remove
check "the origin leaves the list" wait_for not_listed "$SHOP"
check "and the settings file, at once" wait_for saved_without_shop
check "logged" wait_for log_has_line "Web pages: no longer allowed to print: $SHOP"
printf 'label' >"$WORK/label.bin"
/usr/bin/python3 "$CLIENT" ask POST /v1/jobs "Origin:$SHOP" Content-Type:application/octet-stream \
  Quillaven-Printer:cap --body "$WORK/label.bin" >"$WORK/job.answer"
ANSWER=$(head -1 "$WORK/job.answer")
check "its next job is refused (got $ANSWER)" [ "$ANSWER" = 403 ]
check "with nothing written" test -z "$(ls -A "$APP/jobs" 2>/dev/null)"
check "the refusal logged" wait_for bash -c "cat '$APP'/log/*.log | grep -q 'Web request refused: .*(origin $SHOP)'"

check "ends with status 0" stopped_with_0
check "the settings keep the box ticked" grep -qx $'WebPrint=true\r' "$APP/quillaven.cfg"
finish
