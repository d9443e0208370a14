#!/usr/bin/env bash
# The window and its tray icon on a real X display with a real tray host: closing with "Minimize
# on exit" ticked goes to the tray, a double-click restores, the tray menu's Exit ends the program.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
CFG=$APP/quillaven.cfg
X11_CLOSE=$BUILD/tests/x11_close

start() {
  : >"$WORK/running.out"  # what an earlier instance wrote is never read as this one's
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
# The tray menu: a shown pop-up window of the program straight on the screen (the icon's window
# lies inside the tray, and the main window is managed).
menu_open() {
  local id info
  for id in $(xdotool search --onlyvisible --classname quillaven 2>/dev/null); do
    info=$(xwininfo -id "$id" -tree 2>/dev/null; xwininfo -id "$id" 2>/dev/null)
    grep -q 'Override Redirect State: yes' <<<"$info" &&
      grep -q 'Parent window id: .*(the root window)' <<<"$info" && return 0
  done
  return 1
}
menu_closed() { ! menu_open; }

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

# A double-click with any button restores.
for button in 2 3; do
  "$X11_CLOSE" "$(main_window)"
  check "button $button: to the tray" wait_for hidden
  xdotool mousemove "$ICON_X" "$ICON_Y" click --repeat 2 --delay 100 "$button"
  check "button $button: a double-click restores" wait_for window_visible
  check "button $button: still running" alive
  check "button $button: no menu left open" wait_for menu_closed
done

# The menu opens when the right button is released, not when it is pressed.
"$X11_CLOSE" "$(main_window)"
check "close goes to the tray again" wait_for hidden
xdotool mousemove "$ICON_X" "$ICON_Y" mousedown 3
sleep 0.5
check "right button pressed: no menu yet" menu_closed
xdotool mouseup 3
check "right button released: the menu opens" wait_for menu_open
sleep 0.3
xdotool key Down Return
check "Exit ends the program with status 0" ended_with_status_0
check "setting kept" cmp -s "$CFG" <(printf 'MiniToExit=true\r\n')

# Unticked: a right double-click on the icon restores and never reaches the menu's Exit; a close
# request ends the program.
printf 'MiniToExit=false\r\n' >"$CFG"
start
xdotool mousemove "$ICON_X" "$ICON_Y" click --repeat 2 --delay 100 3
check "right double-click: no menu left open" wait_for menu_closed
sleep 0.5
check "right double-click: still running" alive
"$X11_CLOSE" "$(main_window)"
check "close ends the program" ended_with_status_0

# Settings that cannot be saved: after a close request the box says so, and one stop signal ends
# it and the run with status 0.
rm -f "$CFG"
mkdir "$CFG"
start
"$X11_CLOSE" "$(main_window)"
check "unsavable settings: the box says so" \
  wait_for grep -qxF "quillaven: Cannot create file $CFG." "$WORK/running.out"
kill -TERM "$RUNNING"
check "one stop signal ends the box and the run with status 0" ended_with_status_0
check "still no settings file" test -d "$CFG"
rmdir "$CFG"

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
