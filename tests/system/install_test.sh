#!/usr/bin/env bash
# cmake --install lays out a self-contained program folder that runs where it is put.
source "$(dirname "$0")/lib.sh"
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
DIR=$PREFIX/quillaven
check "program installed" test -x "$DIR/quillaven"
check "window library beside it" test -f "$DIR/libquillaven_ui.so"
check "running instance's library beside it" test -f "$DIR/libquillaven_instance.so"
check "icon" test -f "$DIR/quillaven.svg"
check "desktop file names the installed program" grep -qx "Exec=\"$DIR/quillaven\"" "$DIR/quillaven.desktop"
check "desktop file is valid" bash -c "! command -v desktop-file-validate >/dev/null || desktop-file-validate '$DIR/quillaven.desktop'"
check "no build-tree paths in the libraries' search path" bash -c "! readelf -d '$DIR/quillaven' | grep -q '$BUILD'"

# Moved elsewhere, it still runs: a run log, jobs/ and temp/ beside it, status 0 on SIGTERM.
mv "$DIR" "$WORK/moved"
"$WORK/moved/quillaven" >"$WORK/out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "runs from its new place" wait_for bash -c "ls '$WORK/moved/log/'*.log >/dev/null 2>&1 && test -d '$WORK/moved/temp'"
check "listens" wait_for bash -c "ss -ltnH 'sport = :37051' | grep -q ."
check "ends with status 0" stopped_with_0
check "settings saved beside it" test -f "$WORK/moved/quillaven.cfg"
finish
