#!/usr/bin/env bash
# The Linux download: the package target's tarball holds the one folder quillaven/ with the
# program, its libraries and front end, the icon, the desktop file and README.txt; unpacked
# elsewhere, the program starts from another folder and writes its run log in its own; the
# README's autostart line makes a desktop file that names the unpacked program.
source "$(dirname "$0")/lib.sh"

# The package target builds what the build holds by default first, which is built already.
cmake --build "$BUILD" --target package >"$WORK/package.out" 2>&1 || {
  cat "$WORK/package.out" >&2
  exit 1
}
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
TARBALL=$BUILD/quillaven-$VERSION-linux-$(uname -m).tar.gz
check "the tarball is made" test -f "$TARBALL"

expected='quillaven/
quillaven/README.txt
quillaven/libquillaven_core.so
quillaven/libquillaven_cups.so
quillaven/libquillaven_dbus.so
quillaven/libquillaven_instance.so
quillaven/libquillaven_posix.so
quillaven/libquillaven_ui.so
quillaven/quillaven
quillaven/quillaven.desktop
quillaven/quillaven.svg'
tar -tzf "$TARBALL" | sed 's|^\./||' | sort >"$WORK/entries"
check "it holds the program's folder and nothing else" \
  diff -u <(printf '%s\n' "$expected") "$WORK/entries"

UNPACKED=$WORK/unpacked
mkdir -p "$UNPACKED" "$WORK/elsewhere"
tar -xzf "$TARBALL" -C "$UNPACKED"
DIR=$UNPACKED/quillaven
check "the README names the version" grep -q "^Quillaven $VERSION for Linux" "$DIR/README.txt"
check "the program is executable" test -x "$DIR/quillaven"
check "no build-tree paths in its libraries' search path" \
  bash -c "! readelf -d '$DIR/quillaven' '$DIR'/lib*.so | grep -q '$BUILD'"

# Started from another folder, as a desktop starts it: the run log goes beside the program.
(cd "$WORK/elsewhere" && exec "$DIR/quillaven") >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "a run log in the unpacked folder" \
  wait_for bash -c "ls '$DIR/log/'*.log >/dev/null 2>&1"
check "listens" wait_for listening
check "ends with status 0" stopped_with_0
check "its folders and settings beside it" test -d "$DIR/jobs" -a -d "$DIR/temp" -a -f "$DIR/quillaven.cfg"
check "nothing written where it was started" test -z "$(ls -A "$WORK/elsewhere")"

# The README's autostart line, run in the folder as it says.
line=$(grep -m1 '>~/.config/autostart/quillaven.desktop$' "$DIR/README.txt" | sed 's/^ *//')
check "the README gives the autostart line" test -n "$line"
mkdir -p "$HOME/.config/autostart"
(cd "$DIR" && eval "$line")
DESKTOP=$HOME/.config/autostart/quillaven.desktop
check "the autostart file names the unpacked program" grep -qx "Exec=\"$DIR/quillaven\"" "$DESKTOP"
check "and its icon" grep -qx "Icon=$DIR/quillaven.svg" "$DESKTOP"
check "the desktop file is valid" \
  bash -c "! command -v desktop-file-validate >/dev/null || desktop-file-validate '$DESKTOP'"
finish
