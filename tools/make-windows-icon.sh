#!/usr/bin/env bash
# Makes the Windows program's icon, ui/win32/resources/quillaven.ico, from the drawing the Linux
# desktop file shows (ui/qt/quillaven.svg): each size is drawn from the drawing itself (16, 24, 32,
# 48 and 256 pixels, 32-bit with alpha), and ImageMagick puts them into one icon file. Needs
# rsvg-convert (Debian: librsvg2-bin) and ImageMagick. Run it again whenever the drawing changes,
# and commit the icon.
set -euo pipefail
cd "$(dirname "$0")/.."
source=ui/qt/quillaven.svg
icon=ui/win32/resources/quillaven.ico
sizes=(16 24 32 48 256)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
images=()
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio --format png \
    --output "$work/$size.png" "$source"
  images+=("$work/$size.png")
done
convert "${images[@]}" "$icon"
identify "$icon"
