#!/usr/bin/env bash
# Closing the window end to end. "Minimize on exit" unticked: the session may end, and WM_CLOSE
# ends the program with status 0 and the setting saved. Ticked: the session may not end, WM_CLOSE
# sends the window to the tray and the program keeps running; the tray icon brings it back and its
# menu's Exit ends the program with status 0 — once with the mouse on the tray host's icon, once
# through the icon's callback message; the next start finds the box ticked.
source "$(dirname "$0")/lib.sh"

e2e_display tray
e2e_prefix
e2e_app

BOX=("$MAIN" TTabSheet:Settings "Button:Minimize on exit")
settings_are() { cmp -s "$APP/quillaven.cfg" <(printf '%s\r\n' "$1"); }
box_is() { drive tree "${BOX[@]}" | grep -q " $1\$"; }
on_settings_page() { drive tab Settings "$MAIN" SysTabControl32#200 >/dev/null; }
hidden() { drive wait-gone "$MAIN" >/dev/null; }
shown() { drive wait-visible "$MAIN" >/dev/null; }
tick_on_and_off() { drive tick on "${BOX[@]}" >/dev/null && drive tick off "${BOX[@]}" >/dev/null; }
answer_is() { [ "$(drive query-end-session "$MAIN")" = "$1" ]; }

# --- Unticked: the window closes and the program ends.
start_program
check "unticked: the Settings page" on_settings_page
check "unticked: the box starts unticked" box_is unticked
check "unticked: ticked and unticked again" tick_on_and_off
check "unticked: the session may end" answer_is TRUE
check "unticked: the window still shows after the question" shown
drive close "$MAIN" >/dev/null
check "unticked: WM_CLOSE ends the program with status 0" program_ended_with 0
check "unticked: the settings say MiniToExit=false" settings_are MiniToExit=false

# --- Ticked: the window goes to the tray; the mouse on the tray icon brings it back and ends it.
start_program
check "ticked: the Settings page" on_settings_page
check "ticked: the box starts unticked, as saved" box_is unticked
check "ticked: the box ticked" drive tick on "${BOX[@]}"
check "ticked: the tray host shows the program's icon" wait_for tray_icon_shown
check "ticked: the session may not end" answer_is FALSE
drive close "$MAIN" >/dev/null
check "ticked: WM_CLOSE hides the window" hidden
check "ticked: the program keeps running" program_running
check "ticked: a double click on the tray icon" tray_click 1 2
check "ticked: brings the window back" shown
drive close "$MAIN" >/dev/null
check "ticked: hidden again" hidden
check "ticked: a right click on the tray icon" tray_click 3
# Exit is the tray menu's only item; Wine cannot read another process's menu, so it is picked by
# its place.
check "ticked: its menu's Exit picked" drive menu-pick "#0"
check "ticked: the program ends with status 0" program_ended_with 0
check "ticked: the settings say MiniToExit=true" settings_are MiniToExit=true

# --- The next start: ticked as saved; the tray icon's callback message restores and ends it.
start_program
check "next start: the Settings page" on_settings_page
check "next start: the box starts ticked" box_is ticked
drive close "$MAIN" >/dev/null
check "next start: WM_CLOSE hides the window" hidden
check "next start: the icon's double-click message" drive tray dblclick "$MAIN"
check "next start: brings the window back" shown
check "next start: the icon's right-button message" drive tray rbuttonup "$MAIN"
check "next start: its menu's Exit picked" drive menu-pick "#0"
check "next start: the program ends with status 0" program_ended_with 0
show_failure_context
finish
