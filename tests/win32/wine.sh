#!/bin/sh
# Runs one Windows program of the tests under Wine, in the private prefix of the test run that
# tools/windows-tests.sh prepared, never in the machine's own.
set -eu
: "${QUILLAVEN_WINE_RUN:?run the Windows tests with tools/windows-tests.sh, which prepares a private Wine prefix}"
export WINEPREFIX="$QUILLAVEN_WINE_RUN/prefix" HOME="$QUILLAVEN_WINE_RUN/home"
export WINEDEBUG="${QUILLAVEN_WINEDEBUG:--all}"  # Wine's own messages only when asked for
export WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
exec "$QUILLAVEN_WINE" "$@"
