#!/usr/bin/env bash
# The Settings page end to end: Install writes the five variables into the registry scope the radio
# buttons choose, with the values the memo shows (the program's own folder), and only there;
# Uninstall removes them from both scopes. Read back with Wine's reg.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_prefix
e2e_app

USER_KEY='HKCU\Environment'
ALL_KEY='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
NAMES=(QUILLAVEN QUILLAVENJOBS KVL_DATA_PATH AMBREL AMBREL_TEMP)

# registry_value KEY NAME: the value's data as reg prints it; fails when there is no such value.
registry_value() {
  local out
  out=$("$QUILLAVEN_WINE" reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r') || return 1
  printf '%s\n' "$out" | sed -n "s/^    $2    REG_[A-Z_]*    //p" | grep . || return 1
}
# memo_value NAME: the value the memo shows for NAME ("NAME<tabs>= value").
memo_value() { printf '%s\n' "$MEMO" | sed -n "s/^$1\t*= //p"; }

# scope_holds KEY: the five variables are in KEY with the values the memo shows.
scope_holds() {
  local name value
  for name in "${NAMES[@]}"; do
    value=$(registry_value "$1" "$name") || { echo "  $name is missing from $1" >&2; return 1; }
    [ "$value" = "$(memo_value "$name")" ] ||
      { echo "  $name in $1 is '$value', the memo shows '$(memo_value "$name")'" >&2; return 1; }
  done
}
# scope_empty KEY: none of the five variables is in KEY.
scope_empty() {
  local name
  for name in "${NAMES[@]}"; do
    registry_value "$1" "$name" >/dev/null && { echo "  $name is still in $1" >&2; return 1; }
  done
  return 0
}

start_program
check "the Settings tab selected" drive tab Settings "$MAIN" SysTabControl32#200
check "the Settings page shows" drive wait-visible "$MAIN" TTabSheet:Settings Button:Install
check "For All is chosen at start" wait_for ticked "$MAIN" TTabSheet:Settings "Button:For All"
MEMO=$(drive text "$MAIN" TTabSheet:Settings Edit#205 | tr -d '\r')
printf '%s\n' "$MEMO" | sed 's/^/  memo: /'

# What the memo shows: the program's own folder, in Windows' spelling.
FOLDER=$(winpath "$APP/")
while read -r name expected; do
  check "the memo shows $name = $expected" test "$(memo_value "$name")" = "$expected"
done <<EOF
QUILLAVEN ${FOLDER}quillaven.exe
QUILLAVENJOBS ${FOLDER}jobs\\
KVL_DATA_PATH ${FOLDER}xml\\
AMBREL_TEMP ${FOLDER}temp\\
AMBREL ${FOLDER}ambrel.exe
EOF

# Install into each scope in turn: the values go there alone, and a later Install into the other
# scope takes them out of the first.
while IFS='|' read -r radio chosen other; do
  check "$radio chosen" drive tick on "$MAIN" TTabSheet:Settings "Button:$radio"
  check "Install pressed ($radio)" drive click "$MAIN" TTabSheet:Settings Button:Install
  check "$radio: the five variables are in ${!chosen}" wait_for scope_holds "${!chosen}"
  check "$radio: and none in ${!other}" scope_empty "${!other}"
done <<EOF
For Current User|USER_KEY|ALL_KEY
For All|ALL_KEY|USER_KEY
EOF

check "Uninstall pressed" drive click "$MAIN" TTabSheet:Settings Button:Uninstall
check "Uninstall: none left for all users" wait_for scope_empty "$ALL_KEY"
check "Uninstall: none left for the current user" scope_empty "$USER_KEY"

drive close "$MAIN" >/dev/null
check "the program ends with status 0" program_ended_with 0
show_failure_context
finish
