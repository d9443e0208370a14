#!/usr/bin/env bash
# A web page asks to print: the prompt shows in the window, named for screen readers, and Allow
# and Deny pressed through the accessibility bus answer the page; an allowed origin is saved in
# WebOrigins and passes the checks from then on, a denied one is not asked again in the run.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
CLIENT=$HERE/web_client.py
SHOP=https://shop.example
EVIL=https://evil.example

xsession_start
a11y_start
web_listening() { ss -ltnH 'sport = :37052' | grep -q .; }
# access ORIGIN OUT: asks for access in the background; the status and body land in OUT.
access() {
  printf '{}' >"$WORK/empty.json"
  /usr/bin/python3 "$CLIENT" ask POST /v1/access "Origin:$1" Content-Type:application/json \
    --body "$WORK/empty.json" >"$2.part" && mv "$2.part" "$2" &
  CHILDREN+=("$!")
}
# answered FILE STATUS BODY: the page's ask in FILE was answered so.
answered() { [ -e "$1" ] && [ "$(cat "$1")" = "$(printf '%s\n%s' "$2" "$3")" ]; }
prompt() { printf '%s wants to print on this computer.' "$1"; }

printf 'MiniToExit=false\nWebPrint=true\n' >"$APP/quillaven.cfg"
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "listens" wait_for web_listening

access "$SHOP" "$WORK/shop"
check "the prompt shows, named" wait_for $A11Y find "$(prompt "$SHOP")"
$A11Y unnamed >"$WORK/unnamed" || true
check "every control of the prompt has a name" test ! -s "$WORK/unnamed"
[ -s "$WORK/unnamed" ] && sed 's/^/  unnamed: /' "$WORK/unnamed" >&2
access "$SHOP" "$WORK/shop2"
check "the page still waits" test ! -e "$WORK/shop"
check "Allow pressed" $A11Y press Allow "$(prompt "$SHOP")"
check "the page is told it may print" wait_for answered "$WORK/shop" 200 '{"granted":true}'
check "so is its second ask, from the same prompt" wait_for answered "$WORK/shop2" 200 '{"granted":true}'
check "the prompt is gone" wait_for bash -c "! $A11Y find '$(prompt "$SHOP")'"
check "logged" log_has_line "Web pages: allowed to print: $SHOP"
# sed reads the answer whole: head would end first and leave the client writing to a closed pipe.
STATUS=$(/usr/bin/python3 "$CLIENT" ask GET /v1/printers "Origin:$SHOP" | sed -n 1p)
check "the allowed origin passes the checks" [ "$STATUS" != 403 ]

access "$EVIL" "$WORK/evil"
check "a second origin's prompt shows" wait_for $A11Y find "$(prompt "$EVIL")"
check "Deny pressed" $A11Y press Deny "$(prompt "$EVIL")"
check "the page is told no" wait_for answered "$WORK/evil" 403 '{"granted":false}'
check "logged" log_has_line "Web pages: denied: $EVIL"
access "$EVIL" "$WORK/evil2"
check "asked again: no at once" wait_for answered "$WORK/evil2" 403 '{"granted":false}'
check "without a prompt" bash -c "! $A11Y find '$(prompt "$EVIL")'"

check "ends with status 0" stopped_with_0
check "the allowed origin is saved" grep -qx $'WebOrigins=https://shop.example\r' "$APP/quillaven.cfg"
finish
