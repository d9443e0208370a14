#!/usr/bin/env bash
# Runs the Windows tests of one build folder under Wine: a private prefix in a fresh temporary
# folder, beside a private cupsd with a capturing queue that Wine's spooler prints to. Meant to run
# in namespaces of its own, as tools/windows-tests.sh starts it, so the hand-off port and every
# process it starts are private to it; as root (cupsd). Usage: run_under_wine.sh BUILD_DIR
# [ctest options...]
set -euo pipefail
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../system/cupsd.sh"

QUILLAVEN_WINE=${QUILLAVEN_WINE:-$(dpkg -L wine64 | grep -m1 '/wine64$')}
WINESERVER=$(dirname "$QUILLAVEN_WINE")/wineserver
export QUILLAVEN_WINE
export QUILLAVEN_WINE_RUN=$(mktemp -d /tmp/quillaven-wine.XXXXXX)
wineserver() { WINEPREFIX=$QUILLAVEN_WINE_RUN/prefix "$WINESERVER" "$@"; }
cleanup() {
  # A test that stopped the scheduler may have died before it let it go again.
  if [ -n "$CUPSD_PID" ]; then kill -CONT "$CUPSD_PID" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  cupsd_cleanup
  rm -rf "$QUILLAVEN_WINE_RUN"
}
trap cleanup EXIT
mkdir -p "$QUILLAVEN_WINE_RUN/home"

# The spooler's printers: Wine lists the scheduler's queues; a raw document reaches a queue only
# when the queue takes raw data by default.
cupsd_start
cupsd_add_queue cap
lpadmin -p cap -o raw-default=true
export QUILLAVEN_CUPSD_DIR=$CUPSD_DIR QUILLAVEN_CUPSD_PID=$CUPSD_PID

# A fresh prefix; windows need no display: Wine's null graphics driver holds them. The prefix's
# processes start again afterwards, so its desktop takes the driver too. The server then stays
# for the whole run (one that ends between two tests resets the next test's connection), and the
# prefix's services start here: services started by a test would hold its output open, and the
# test would seem to run until its time-out.
"$here/wine.sh" wineboot --init >/dev/null 2>&1
"$here/wine.sh" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
wineserver -k
wineserver -w
wineserver -p >/dev/null 2>&1
"$here/wine.sh" wineboot >/dev/null 2>&1

ctest --test-dir "$build" --output-on-failure "$@"
