#!/usr/bin/env bash
# Takes the README's pictures from the real program: the main window with waiting jobs, and the
# Settings page, on a private X display (Xvfb) at the desktop's default font, with a private CUPS
# scheduler whose queues the jobs name. Run as root from the repository after building (root: the
# program's hand-off port, the scheduler and the program's folder are kept in namespaces of their
# own, so nothing of the machine's own is met or touched):
#   sudo bash tools/screenshots.sh [BUILD_FOLDER]   writes docs/main-window.png, docs/settings-page.png
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
if [ -z "${QUILLAVEN_SCREENSHOTS_ISOLATED:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "run as root: sudo bash $0" >&2; exit 2; }
  export QUILLAVEN_SCREENSHOTS_ISOLATED=1
  exec unshare --net --pid --mount --mount-proc --fork -- \
    bash -c 'ip link set lo up && exec bash "$0" "$1"' "$0" "$BUILD"
fi

source "$ROOT/tests/system/lib.sh" "$BUILD"
source "$ROOT/tests/system/cupsd.sh"
source "$ROOT/tests/system/xsession.sh"
trap 'cupsd_cleanup; cleanup' EXIT
# The program where a user would put it, so the pictures show its usual folders: /opt exists
# afresh in this process's own mount namespace only.
mount -t tmpfs tmpfs /opt
cp -a "$APP" /opt/quillaven
APP=/opt/quillaven

cupsd_start
cupsd_add_queue Zebra_ZD420
cupsd_add_queue receipts
cupsd_add_queue office_laser
cupsreject office_laser >/dev/null

job() {  # job NAME PRINTER COPIES JOB-NAME: a data file and its ticket in the jobs folder
  mkdir -p "$APP/jobs"
  printf 'printer-ready bytes of %s\n' "$4" >"$APP/jobs/$1"
  printf 'file=%s\nname=%s\nprinter=%s\ncopies=%s\n' "$APP/jobs/$1" "$4" "$2" "$3" \
    >"$APP/jobs/$1.job"
}
job a-labels.prn Zebra_ZD420 2 "Shipping labels, batch 12"
job b-receipt.prn receipts 1 "Receipt, till 3"
job c-report.ps office_laser 1 "Monthly report"

xsession_start
"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
wait_for window_visible || { echo "the window never showed" >&2; exit 1; }
sleep 3  # the panels ask the scheduler about their printers
WINDOW=$(main_window)
import -window "$WINDOW" "$ROOT/docs/main-window.png"
xdotool windowfocus --sync "$WINDOW" key ctrl+Tab
sleep 1
import -window "$WINDOW" "$ROOT/docs/settings-page.png"
stopped_with_0 || echo "the program did not end with status 0" >&2
xsession_stop
echo "wrote docs/main-window.png and docs/settings-page.png"
