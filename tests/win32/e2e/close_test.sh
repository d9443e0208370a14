#!/usr/bin/env bash
# Closing the window end to end. "Minimize on exit" unticked: the session may end, and WM_CLOSE
# ends the program with status 0 and the setting saved. Ticked: the session may not end and the
# window goes to the tray; WM_CLOSE hides it too and the program keeps running; the tray icon
# brings it back and its menu's Exit ends the program with status 0 — once with the mouse on the
# tray host's icon, once through the icon's callback message. The next start finds the box as it
# was saved. A session that ends ends the program with status 0 and its settings saved. The empty
# Jobs page says where jobs come from.
source "$(dirname "$0")/lib.sh"

e2e_display tray
e2e_prefix
e2e_app

BOX=("$MAIN" TTabSheet:Settings "Button:Minimize on exit")
settings_are() { cmp -s "$APP/quillaven.cfg" <(printf '%s\r\n' "$1"); }
on_settings_page() { drive tab Settings "$MAIN" SysTabControl32#200 >/dev/null; }
hidden() { drive wait-gone "$MAIN" >/dev/null; }
shown() { drive wait-visible "$MAIN" >/dev/null; }
answer_is() { [ "$(drive query-end-session "$MAIN")" = "$1" ]; }
tick() { drive tick "$1" "${BOX[@]}" >/dev/null; }
close_window() { drive close "$MAIN" >/dev/null; }
tick_on_and_off() { tick on && tick off; }
session_ends() { [ "$(drive end-session "$MAIN" | head -1)" = TRUE ]; }

# --- Unticked: the session may end; the window closes and the program ends.
start_program
EMPTY=("$MAIN" "TScrollBox:Job list" "Static:No jobs yet.*")
check "the empty Jobs page says how jobs come" drive wait-visible "${EMPTY[@]}"
check "naming the jobs folder" eval 'drive text "${EMPTY[@]}" | grep -qF "$(winpath "$APP/jobs/")"'
check "unticked: the Settings page" on_settings_page
check "unticked: the box starts unticked" wait_for unticked "${BOX[@]}"
check "unticked: the box ticked and unticked again" tick_on_and_off
check "unticked: the session may end" answer_is TRUE
check "unticked: the question alone leaves the window showing" shown
check "unticked: WM_CLOSE sent" close_window
check "unticked: the program ends with status 0" program_ended_with 0
check "unticked: the settings say MiniToExit=false" settings_are MiniToExit=false

# --- Ticked: the window goes to the tray; the mouse on the tray icon brings it back and ends it.
start_program
check "ticked: the Settings page" on_settings_page
check "ticked: the box starts unticked, as saved" wait_for unticked "${BOX[@]}"
check "ticked: the box ticked" tick on
check "ticked: the tray host shows the program's icon" wait_for tray_icon_shown
check "ticked: the session may not end" answer_is FALSE
check "ticked: the window went to the tray instead" hidden
check "ticked: the program keeps running" program_running
check "ticked: a double click on the tray icon" tray_click 1 2
check "ticked: brings the window back" shown
check "ticked: WM_CLOSE sent" close_window
check "ticked: the window went to the tray" hidden
check "ticked: the program keeps running after WM_CLOSE" program_running
check "ticked: a right click on the tray icon" tray_click 3
# Exit is the tray menu's only item; Wine cannot read another process's menu, so it is picked by
# its place.
check "ticked: its menu's Exit picked" drive menu-pick "#0"
check "ticked: the program ends with status 0" program_ended_with 0
check "ticked: the settings say MiniToExit=true" settings_are MiniToExit=true

# --- The next start, ticked as saved: the tray icon's callback messages restore and end it.
start_program
check "next start: the Settings page" on_settings_page
check "next start: the box starts ticked, as saved" wait_for ticked "${BOX[@]}"
check "next start: WM_CLOSE sent" close_window
check "next start: the window went to the tray" hidden
check "next start: the icon's double-click message" drive tray dblclick "$MAIN"
check "next start: brings the window back" shown
check "next start: the icon's right-button message" drive tray rbuttonup "$MAIN"
check "next start: its menu's Exit picked" drive menu-pick "#0"
check "next start: the program ends with status 0" program_ended_with 0

# --- The session ends (the box unticked, so the program lets it).
start_program
check "session end: the Settings page" on_settings_page
check "session end: the box unticked" tick off
check "session end: the session may end, and ends" session_ends
check "session end: the program ends with status 0" program_ended_with 0
check "session end: the settings say MiniToExit=false" settings_are MiniToExit=false
show_failure_context
finish
