#!/usr/bin/env bash
# "Let web pages print" on the Windows program's Settings page, under Wine: the box, the list of
# the origins allowed and Remove are drawn whole on the page and named; ticking opens port 37052
# at once and unticking closes it; Remove takes the selected origin out of the list and out of
# the settings file at once. (Under Wine no web request passes the same-user check, so the access
# prompt is drawn and answered by the Windows tests in-process instead.)
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_prefix
e2e_app

PAGE=("$MAIN" TTabSheet:Settings)
BOX=("${PAGE[@]}" "Button:Let web pages print")
LIST=("${PAGE[@]}" "ListBox:Web pages allowed to print")
REMOVE=("${PAGE[@]}" "Button:Remove")
SHOP=https://shop.example
TILL=http://localhost:8080
web_listening() { ss -ltnH 'sport = :37052' | grep -q .; }
web_closed() { ! web_listening; }
# items_are N: the list shows N items. (The driver cannot read their texts under Wine; which ones
# they are, the settings file says.)
items_are() { drive tree "${LIST[@]}" | head -1 | grep -qF " items=$1"; }
# inside OUTER INNER: the rectangle WxH+L+T INNER lies within OUTER.
inside() {
  local ow oh ol ot iw ih il it
  IFS='x+' read -r ow oh ol ot <<<"$1"
  IFS='x+' read -r iw ih il it <<<"$2"
  [ "$il" -ge "$ol" ] && [ "$it" -ge "$ot" ] && [ $((il + iw)) -le $((ol + ow)) ] &&
    [ $((it + ih)) -le $((ot + oh)) ]
}
saved_without_shop() { ! grep -q "$SHOP" "$APP/quillaven.cfg"; }
enabled() { ! drive tree "$@" | head -1 | grep -q ' disabled'; }
disabled() { drive tree "$@" | head -1 | grep -q ' disabled'; }

printf 'MiniToExit=0\r\nWebOrigins=%s %s\r\n' "$TILL" "$SHOP" >"$APP/quillaven.cfg"
start_program
check "the Settings tab selected" drive tab Settings "$MAIN" SysTabControl32#200
check "the box shows, named" drive wait-visible "${BOX[@]}"
check "unticked: off as set" wait_for unticked "${BOX[@]}"
check "no port" web_closed
check "the list's caption shows" drive wait-visible "${PAGE[@]}" "Static:Web pages allowed to print:"
check "the list shows, named" drive wait-visible "${LIST[@]}"
check "it lists the two origins allowed" wait_for items_are 2
check "Remove shows" drive wait "${REMOVE[@]}"
check "Remove waits for a selection" disabled "${REMOVE[@]}"
PAGE_RECT=$(drive rect "${PAGE[@]}")
for control in "Button:Let web pages print" "Static:Web pages allowed to print:" \
  "ListBox:Web pages allowed to print" "Button:Remove"; do
  check "$control lies whole on the page" inside "$PAGE_RECT" "$(drive rect "${PAGE[@]}" "$control")"
done

check "ticked" drive tick on "${BOX[@]}"
check "the port answers at once" wait_for web_listening
check "logged" wait_for log_has_line "Web pages may print: listening on port 37052"
check "unticked" drive tick off "${BOX[@]}"
check "the port is closed at once" wait_for web_closed
check "logged" wait_for log_has_line "Web pages may print no more: the port is closed"
check "ticked again" drive tick on "${BOX[@]}"
check "the port answers again" wait_for web_listening

check "the shop selected: the second, in order" drive select 1 "${LIST[@]}"
check "Remove works" wait_for enabled "${REMOVE[@]}"
check "Remove pressed" drive click "${REMOVE[@]}"
check "an origin leaves the list" wait_for items_are 1
check "and the settings file, at once" wait_for saved_without_shop
check "logged" wait_for log_has_line "Web pages: no longer allowed to print: $SHOP"
check "Remove waits for a selection again" disabled "${REMOVE[@]}"

check "the window closes" drive close "$MAIN"
check "the program ends with status 0" program_ended_with 0
check "the box is saved ticked" grep -qx $'WebPrint=true\r' "$APP/quillaven.cfg"
check "the origin left is saved" grep -qx $'WebOrigins=http://localhost:8080\r' "$APP/quillaven.cfg"
[ "$FAILED" -eq 0 ] || show_failure_context
finish
