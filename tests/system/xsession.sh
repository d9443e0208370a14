# A private X display with a real tray host, for tests of the window and the tray. Source it, then
#   xsession_start [notray]   starts Xvfb and trayer, or with notray a window manager and no tray
#                             host (so a minimised window really becomes an icon); exports DISPLAY.
#                             The screen is XSESSION_SCREEN (width x height x depth), 1024x768x24
#                             unless set
#   xsession_stop             stops both (lib.sh's cleanup kills what is left)
XSESSION_PIDS=()

# The server's socket folder, and the folder where it leaves its compiled keymap (named after the
# display), are each a tmpfs of the test's own mount namespace (every caller runs in one:
# run_isolated.sh, the soak, the screenshots), and it takes no lock file: tests started side by
# side never race for a display number or a keymap file, each on a display of its own. It never
# resets (-noreset): a server that resets when its last client leaves (a look that found no tray
# host yet) refuses whoever connects meanwhile, the tray host among them.
xsession_start() {
  local fifo
  fifo=$(mktemp -u /tmp/quillaven-display.XXXXXX)
  mkfifo "$fifo"
  mkdir -p /tmp/.X11-unix
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
  mkdir -p /var/lib/xkb
  mount -t tmpfs tmpfs /var/lib/xkb
  Xvfb -displayfd 5 -screen 0 "${XSESSION_SCREEN:-1024x768x24}" -nolisten tcp -nolock -noreset \
    5>"$fifo" >"$WORK/xvfb.out" 2>&1 &
  XSESSION_PIDS+=($!)
  CHILDREN+=($!)
  local number
  if ! read -r -t 30 number <"$fifo"; then
    echo "Xvfb did not start within 30 s:" >&2
    cat "$WORK/xvfb.out" >&2
    rm -f "$fifo"
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=:$number
  if [ "${1:-}" = notray ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    XSESSION_PIDS+=($!)
    CHILDREN+=($!)
    wait_for bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"
  else
    trayer --edge top --align right --widthtype request --height 32 --SetDockType false \
      --SetPartialStrut false --transparent false >"$WORK/trayer.out" 2>&1 &
    XSESSION_PIDS+=($!)
    CHILDREN+=($!)
    if ! wait_for xdotool search --classname trayer >/dev/null; then
      echo "the tray host did not show; it said:" >&2
      cat "$WORK/trayer.out" >&2
      return 1
    fi
  fi
  export QT_QPA_PLATFORM=xcb
}

xsession_stop() {
  local pid
  for pid in "${XSESSION_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${XSESSION_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  XSESSION_PIDS=()
}

# The id of the program's main window, titled exactly "Quillaven" (xdotool's own search ignores
# letter case and would also find the program's hidden "quillaven" windows).
main_window() {
  local id
  for id in $(xdotool search --name '^quillaven$' 2>/dev/null); do
    if xprop -id "$id" WM_NAME 2>/dev/null | grep -q '= "Quillaven"$'; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
window_visible() { xdotool search --onlyvisible --name '^Quillaven$' >/dev/null 2>&1; }

# A private session bus and accessibility bus, and the program set to speak on it, so tests can
# read and press its controls as a screen reader does (tests/system/a11y.py).
# The driver that reads and presses controls over the accessibility bus, as a screen reader does.
A11Y="/usr/bin/python3 $(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/a11y.py"
a11y_start() {
  eval "$(dbus-launch --sh-syntax)"
  CHILDREN+=("$DBUS_SESSION_BUS_PID")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  CHILDREN+=($!)
  export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
}
