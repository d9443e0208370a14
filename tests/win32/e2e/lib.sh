# Shared helpers of the end-to-end tests of the Windows program. Source it from a scenario script
# with the script's arguments: WINDOWS_BUILD [OUT_FOLDER [LINUX_BUILD]]. It runs the script again
# in namespaces of its own (network: the hand-off port; mount: the X server's socket folder;
# process: everything it starts ends with it), as root, and sets a trap that stops and removes
# everything. Then:
#   e2e_display [tray]     a private Xvfb (and the tray host trayer); exports DISPLAY
#   e2e_printers QUEUE...  a private cupsd with capturing queues that take raw data by default
#   e2e_prefix             a fresh Wine prefix with the X11 graphics driver
#   e2e_app                the program's folder: quillaven.exe alone in $APP
#   start_program [ARGS]   starts quillaven.exe in $APP; its pid goes to PROGRAM; waits for the
#                          main window
#   quillaven [ARGS]       runs quillaven.exe to its end (a second start) and returns its status
#   program_ended_with N   waits (bounded) for the started program to end; true for status N
#   drive ARGS             runs the driver (tests/win32/e2e/driver.cpp); its output on stdout
#   ticked / unticked STEP...   the state of a check box or radio button
#   tray_click BUTTON [COUNT]   clicks the program's icon on the tray host with the mouse
#   job NAME PRINTER [FOLDER]   a random data file and its ticket; captured QUEUE counts documents
#   winpath PATH           the Windows spelling of a Unix path, as Wine names it (Z:\...)
#   show_failure_context   after failed checks: the box on screen, the run log, the scheduler
set -euo pipefail
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ -z "${QUILLAVEN_E2E_ISOLATED:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "the end-to-end tests run as root (namespaces, cupsd)" >&2
    exit 2
  fi
  export QUILLAVEN_E2E_ISOLATED=1
  exec unshare --net --mount --pid --mount-proc --fork -- \
    bash -c 'ip link set lo up && exec bash "$@"' isolated "$0" "$@"
fi

source "$E2E_HERE/../../system/checks.sh"
source "$E2E_HERE/../../system/cupsd.sh"

BUILD=$(cd "${1:?the Windows build folder}" && pwd)
E2E_OUT=$(realpath -m "${2:-$BUILD/e2e}")
LINUX_BUILD=${3:+$(realpath -m "$3")}
DRIVER=$BUILD/tests/quillaven_driver.exe
QUILLAVEN_WINE=${QUILLAVEN_WINE:-$(dpkg -L wine64 | grep -m1 '/wine64$')}
WINESERVER=$(dirname "$QUILLAVEN_WINE")/wineserver
WORK=$(mktemp -d /tmp/quillaven-e2e.XXXXXX)
cd "$WORK"  # the program is started from a folder of no meaning to it
APP=$WORK/app
mkdir -p "$WORK/home"
export WINEPREFIX=$WORK/prefix HOME=$WORK/home WINEDEBUG=${QUILLAVEN_WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus
unset DISPLAY WAYLAND_DISPLAY PRINTER LPDEST 2>/dev/null || true
# No scheduler unless the script starts its own: the machine's cupsd is never asked.
export CUPS_SERVER=$WORK/no-scheduler.sock
CHILDREN=()
PROGRAM=""

e2e_cleanup() {
  if [ -n "$PROGRAM" ]; then kill -9 "$PROGRAM" 2>/dev/null || true; fi
  [ -d "$WINEPREFIX" ] && "$WINESERVER" -k 2>/dev/null || true
  local pid
  for pid in "${CHILDREN[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
  for pid in "${CHILDREN[@]:-}"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null || true; done
  cupsd_cleanup
  umount /tmp/.X11-unix 2>/dev/null || true
  rm -rf "$WORK"
}
trap e2e_cleanup EXIT

# What went wrong is easier to see with the program's own record: the run log and its output.
show_failure_context() {
  [ "$FAILED" -eq 0 ] && return 0
  if [ -n "${DISPLAY:-}" ] && program_running; then
    echo "--- a message box on the screen:" >&2
    drive --wait 1 message-box '*' >&2 2>/dev/null || echo "(none)" >&2
  fi
  echo "--- run log:" >&2
  run_log | tr -d '\r' | tail -60 >&2
  echo "--- the program's output:" >&2
  cat "$WORK/program.out" >&2 2>/dev/null || true
  if [ -n "$CUPSD_DIR" ]; then
    echo "--- the scheduler's jobs and log:" >&2
    lpstat -W all -o >&2 2>/dev/null || true
    tail -20 "$CUPSD_DIR/log/error_log" >&2 2>/dev/null || true
  fi
}

# A private X server in a socket folder of this mount namespace alone, so no other test's server
# meets it; with "tray", trayer as the tray host. It never resets when its last client leaves,
# which would refuse a client that connects meanwhile.
e2e_display() {
  mkdir -p /tmp/.X11-unix
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
  local fifo=$WORK/display.fifo number
  mkfifo "$fifo"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -nolock -noreset 5>"$fifo" >"$WORK/xvfb.out" 2>&1 &
  CHILDREN+=($!)
  if ! read -r -t 30 number <"$fifo"; then
    echo "Xvfb did not start within 30 s:" >&2
    cat "$WORK/xvfb.out" >&2
    return 1
  fi
  export DISPLAY=:$number
  if [ "${1:-}" = tray ]; then
    trayer --edge top --align right --widthtype request --height 32 --SetDockType false \
      --SetPartialStrut false --transparent false >"$WORK/trayer.out" 2>&1 &
    CHILDREN+=($!)
    wait_for tray_host_ready
  fi
}
tray_host_ready() { xdotool search --classname trayer >/dev/null 2>&1; }

# The program's tray icon as the tray host shows it: Wine's explorer.exe embeds it in trayer's
# panel. Prints the icon's centre on the screen ("X Y"); fails while there is none.
tray_icon_centre() {
  local panel line
  panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -1) || return 1
  [ -n "$panel" ] || return 1
  line=$(xwininfo -tree -id "$panel" 2>/dev/null | grep -m1 '("explorer.exe" "explorer.exe")') ||
    return 1
  # ... ("explorer.exe" "explorer.exe")  20x30+0+0  +1003+1: size, place in its parent, on screen
  printf '%s\n' "$line" |
    sed -E 's/.* ([0-9]+)x([0-9]+)[-+][0-9-]+[-+][0-9-]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/' |
    { read -r w h x y && echo "$((x + w / 2)) $((y + h / 2))"; }
}
tray_icon_shown() { tray_icon_centre >/dev/null; }
# tray_click BUTTON [COUNT]: clicks the tray icon with the mouse, as a user does.
tray_click() {
  local x y
  read -r x y < <(tray_icon_centre) || return 1
  xdotool mousemove "$x" "$y" click --repeat "${2:-1}" --delay 100 "$1"
}

# Wine's spooler lists the scheduler's queues; a raw document reaches a queue only when the queue
# takes raw data by default.
e2e_printers() {
  cupsd_start
  local queue
  for queue in "$@"; do
    cupsd_add_queue "$queue"
    lpadmin -p "$queue" -o raw-default=true
  done
}

# A fresh prefix that draws its windows on the X display (the Win32 layer's tests use the null
# driver).
e2e_prefix() {
  "$QUILLAVEN_WINE" wineboot --init </dev/null >"$WORK/wineboot.out" 2>&1
  "$QUILLAVEN_WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f \
    </dev/null >/dev/null 2>&1
}

e2e_app() {
  mkdir -p "$APP"
  cp "$BUILD/quillaven.exe" "$APP/"
}

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
# How a ticket names its data file: the Windows spelling (run_log_test.sh's Linux run keeps the
# Unix one).
ticket_path() { winpath "$1"; }

# Runs the driver; Wine's console programs keep the driver's status.
drive() { "$QUILLAVEN_WINE" "$DRIVER" "$@" </dev/null; }

MAIN=TfrmQuillaven:Quillaven
# ticked STEP...: the check box or radio button is ticked.
ticked() { drive tree "$@" | head -1 | grep -q ' ticked$'; }
unticked() { drive tree "$@" | head -1 | grep -q ' unticked$'; }

start_program() {
  "$QUILLAVEN_WINE" "$APP/quillaven.exe" "$@" </dev/null >"$WORK/program.out" 2>&1 &
  PROGRAM=$!
  drive --wait 60 wait-visible "$MAIN" >/dev/null && return 0
  echo "the main window did not show; the windows on the desktop:" >&2
  drive top >&2 || true
  FAILED=$((FAILED + 1))
  show_failure_context
  return 1
}

# quillaven ARGS: a start of the program that ends by itself (a forwarding start); its status.
quillaven() { "$QUILLAVEN_WINE" "$APP/quillaven.exe" "$@" </dev/null >>"$WORK/forward.out" 2>&1; }

# program_ended_with STATUS: waits (bounded) for the started program to end; true when it ended
# with STATUS.
program_ended_with() {
  local status=0
  wait_exit "$PROGRAM" 30 || status=$?
  PROGRAM=""
  [ "$status" -eq "$1" ] || { echo "the program ended with status $status" >&2; return 1; }
}
program_running() { [ -n "$PROGRAM" ] && still_running "$PROGRAM"; }

run_log() { cat "$APP"/log/*.log 2>/dev/null; }
log_has_line() { run_log | tr -d '\r' | grep -xF -- "$1" >/dev/null; }

# job NAME PRINTER [FOLDER]: a data file NAME.prn with its ticket NAME.prn.job in FOLDER ($APP/jobs
# unless given), the ticket naming the data file by its path (ticket_path). The data is random
# bytes, so any change on the way shows.
job() {
  local folder=${3:-$APP/jobs}
  mkdir -p "$folder"
  head -c 200000 /dev/urandom >"$folder/$1.prn"
  printf 'file=%s\r\nname=%s\r\nprinter=%s\r\n' "$(ticket_path "$folder/$1.prn")" "$1" "$2" \
    >"$folder/$1.prn.job"
}

# captured QUEUE: how many documents the queue has captured; captured_count QUEUE N: true when N.
captured() { cupsd_captured "$1" | wc -l; }
captured_count() { [ "$(captured "$1")" -eq "$2" ]; }
