#!/usr/bin/env bash
# The Settings page from the keyboard end to end: Tab from the tab control goes through every
# control of the page in order, the read-only memo included, and comes back to the tab control;
# Shift+Tab goes the same way backwards.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_prefix
e2e_app

TABS=SysTabControl32#200
# The page's controls that take the focus, in their order on the page: "CLASS#ID" ("Remove" waits
# for an origin selected in the list before it does).
EXPECTED=(Button#201 Button#202 Button#203 Edit#205 Button#206 Button#208 Button#209 Edit#211
  Button#217 ListBox#219)
# step_of: "CLASS#ID" of a control, from the driver's description of it (CLASS "TEXT" id=ID ...).
step_of() { sed -E 's/^([^ ]+) .* id=([0-9]+)( .*)?$/\1#\2/'; }

# walk KEY: presses KEY until the focus is back on the tab control, at most twice as often as the
# page has controls; prints each control it reached.
walk() {
  local i focus
  for ((i = 0; i < 2 * ${#EXPECTED[@]} + 2; i++)); do
    focus=$(drive key "$1" "$MAIN" | step_of) || return 1
    [ "$focus" = "$TABS" ] && return 0
    echo "$focus"
  done
  echo "the focus never came back to the tab control" >&2
  return 1
}
# reached KEY ORDER...: walk KEY reaches exactly ORDER.
reached() {
  local key=$1 got
  shift
  got=$(walk "$key") || { printf '  reached: %s\n' $got >&2; return 1; }
  [ "$(echo $got)" = "$*" ] || { echo "  $key reached: $(echo $got); expected: $*" >&2; return 1; }
}

start_program
check "the Settings tab selected" drive tab Settings "$MAIN" "$TABS"
check "the Settings page shows" drive wait-visible "$MAIN" TTabSheet:Settings Button:Install
drive tree "$MAIN" TTabSheet:Settings | sed 's/^/  page: /'
check "the tab control has the focus" drive focus "$MAIN" "$TABS"
check "Tab goes through the whole page, the memo too, and back" reached tab "${EXPECTED[@]}"
REVERSED=()
for ((i = ${#EXPECTED[@]} - 1; i >= 0; i--)); do REVERSED+=("${EXPECTED[$i]}"); done
check "Shift+Tab goes the same way backwards" reached shift+tab "${REVERSED[@]}"

drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
show_failure_context
finish
