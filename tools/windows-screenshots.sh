#!/usr/bin/env bash
# Takes the README's picture of the Windows program: its main window with waiting jobs, from the
# real quillaven.exe under Wine on a private X display, with a private CUPS scheduler whose queues
# the jobs name (the same jobs as tools/screenshots.sh shows on Linux). Run as root from the
# repository after the Windows build (the tests' helpers keep the hand-off port, the display, the
# scheduler and the Wine prefix in namespaces and temporary folders of their own):
#   sudo bash tools/windows-screenshots.sh [WINDOWS_BUILD_FOLDER]
# writes docs/quillaven-windows-jobs.png.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/tests/win32/e2e/lib.sh" "${1:-$ROOT/build-win-x86_64}"

e2e_display
e2e_printers Zebra_ZD420 receipts office_laser
cupsreject office_laser >/dev/null
e2e_prefix
# The program where a user would put it: C:\Quillaven.
APP=$WINEPREFIX/drive_c/Quillaven
e2e_app

ticket() {  # ticket FILE PRINTER COPIES JOB-NAME: a data file and its ticket in the jobs folder
  mkdir -p "$APP/jobs"
  printf 'printer-ready bytes of %s\r\n' "$4" >"$APP/jobs/$1"
  printf 'file=C:\\Quillaven\\jobs\\%s\r\nname=%s\r\nprinter=%s\r\ncopies=%s\r\n' "$1" "$4" "$2" \
    "$3" >"$APP/jobs/$1.job"
}
ticket a-labels.prn Zebra_ZD420 2 "Shipping labels, batch 12"
ticket b-receipt.prn receipts 1 "Receipt, till 3"
ticket c-report.ps office_laser 1 "Monthly report"

# photograph NAME: the main window as it is on the screen, into docs/NAME: the X window Wine draws
# it in, found by its title (the screen has no window manager, so no frame around it).
photograph() {
  local window
  window=$(xdotool search --onlyvisible --name '^Quillaven$' | head -1)
  import -window "$window" "$ROOT/docs/$1"
}

start_program
for name in "Shipping labels, batch 12" "Receipt, till 3" "Monthly report"; do
  drive wait-visible "$MAIN" "TfrmJobs:Job $name" >/dev/null
done
# The panels ask the scheduler about their printers.
drive wait-text "Printer idle, accepting jobs" "$MAIN" "TfrmJobs:Job Receipt, till 3" Static#111 \
  >/dev/null || true
photograph quillaven-windows-jobs.png
drive close "$MAIN" >/dev/null
program_ended_with 0 || echo "the program did not end with status 0" >&2
echo "wrote docs/quillaven-windows-jobs.png"
