#!/usr/bin/env bash
# Where the main window opens on a real X display: at its designed place where the whole window
# fits there, otherwise moved onto the screen, as on a small screen or at a 125 % desktop scale.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"

# The main window's place and size in screen pixels: X Y WIDTH HEIGHT.
window_box() {
  xwininfo -id "$(main_window)" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { print x, y, w, h }'
}
# placed SCREEN [SCALE]: starts the program on a screen of that size at that desktop scale, and
# leaves the window's box in BOX.
placed() {
  XSESSION_SCREEN=$1x24 xsession_start
  : >"$WORK/running.out"  # what an earlier instance wrote is never read as this one's
  QT_SCALE_FACTOR=${2:-1} "$APP/quillaven" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  CHILDREN+=("$RUNNING")
  wait_for window_visible || return 1
  read -r -a BOX < <(window_box)
  stopped_with_0
  xsession_stop
}
on_screen() {  # on_screen WIDTH HEIGHT: the window lies wholly on a screen of that size
  [ "${BOX[0]}" -ge 0 ] && [ "${BOX[1]}" -ge 0 ] &&
    [ $((BOX[0] + BOX[2])) -le "$1" ] && [ $((BOX[1] + BOX[3])) -le "$2" ]
}

check "1280x800: started" placed 1280x800
check "1280x800: at the designed place and size" test "${BOX[*]}" = "502 216 681 524"
check "1280x800 at 125 %: started" placed 1280x800 1.25
check "1280x800 at 125 %: wholly on the screen" on_screen 1280 800
check "1280x800 at 125 %: as large as designed" test "${BOX[2]}" -ge 851 -a "${BOX[3]}" -ge 655
check "1024x768: started" placed 1024x768
check "1024x768: wholly on the screen" on_screen 1024 768
check "1024x768: only as far from the designed place as it must" \
  test "${BOX[*]}" = "343 216 681 524"
check "800x600 at 125 %: started" placed 800x600 1.25
check "800x600 at 125 %: wholly on the screen" on_screen 800 600

finish
