#!/usr/bin/env bash
# The window and its tray icon on a real X display with a real tray host: closing with "Minimize
# on exit" ticked goes to the tray, a double-click restores, the tray menu's Exit ends the program.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
CFG=$APP/quillaven.cfg
X11_CLOSE=$BUILD/tests/x11_close

start() {
  "$APP/quillaven" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  CHILDREN+=("$RUNNING")
  wait_for window_visible
}
ended_with_status_0() {
  local status=0
  for _ in $(seq 100); do kill -0 "$RUNNING" 2>/dev/null || break; sleep 0.05; done
  wait_exit "$RUNNING" || status=$?
  [ "$status" -eq 0 ]
}
alive() { kill -0 "$RUNNING" 2>/dev/null; }
hidden() { ! window_visible; }
# Centre of the program's icon inside the tray.
tray_icon_point() {
  xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { inpanel = 1; next }
    inpanel && /"quillaven": \("quillaven" "quillaven"\)/ {
      split($NF, a, "+"); split($(NF-1), s, "x"); split(s[2], h, "+");
      printf "%d %d\n", a[2] + s[1] / 2, a[3] + h[1] / 2; exit }'
}
iconic() { xprop -id "$(main_window)" WM_STATE 2>/dev/null | grep -q "Iconic"; }

xsession_start
printf 'MiniToExit=true\r\n' >"$CFG"
start
check "tray host present: no tray message" bash -c "! grep -q 'Cannot Create System Shell' '$APP'/log/*.log"
read -r ICON_X ICON_Y < <(tray_icon_point)
check "icon in the tray" test -n "${ICON_X:-}"
import -window root "$WORK/shown.png" 2>/dev/null || true

"$X11_CLOSE" "$(main_window)"
check "close goes to the tray" wait_for hidden
check "still running" alive
xdotool mousemove "$ICON_X" "$ICON_Y" click --repeat 2 --delay 100 1
check "double-click restores" wait_for window_visible

"$X11_CLOSE" "$(main_window)"
check "close goes to the tray again" wait_for hidden
xdotool mousemove "$ICON_X" "$ICON_Y" click 3
menu_open() { xdotool search --onlyvisible --classname quillaven >/dev/null 2>&1; }
check "right-click opens the menu" wait_for menu_open
sleep 0.3
xdotool key Down Return
check "Exit ends the program with status 0" ended_with_status_0
check "setting kept" cmp -s "$CFG" <(printf 'MiniToExit=true\r\n')

# Unticked: a close request ends the program.
printf 'MiniToExit=false\r\n' >"$CFG"
start
"$X11_CLOSE" "$(main_window)"
check "close ends the program" ended_with_status_0

# A desktop without a tray: the start goes on, says so, and closing minimises instead.
xsession_stop
xsession_start notray
printf 'MiniToExit=1\r\n' >"$CFG"
start
check "no tray: said in the log" bash -c "grep -q 'Cannot Create System Shell Notification Icon' \"\$(ls -t '$APP'/log/*.log | head -1)\""
"$X11_CLOSE" "$(main_window)"
check "no tray: close minimises" wait_for iconic
check "no tray: still running" alive
kill -TERM "$RUNNING"
check "SIGTERM ends it with status 0" ended_with_status_0
check "true form saved" cmp -s "$CFG" <(printf 'MiniToExit=true\r\n')

finish
