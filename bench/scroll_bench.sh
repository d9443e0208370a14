#!/usr/bin/env bash
# Frames of scrolling the real window's job list with COUNT jobs listed, offscreen. Figures only.
# Usage: scroll_bench.sh [BUILD] [COUNT]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
COUNT=${2:-9000}
source "$HERE/lib.sh"
bench_isolate "$0" "$BUILD" "$COUNT"
bench_work
hard=$(ulimit -Hn)
if [ "$hard" != unlimited ] && [ "$hard" -lt 524288 ]; then ulimit -Hn 524288 2>/dev/null || true; fi
ulimit -n "$(ulimit -Hn)"
"$BUILD/bench/scroll_bench" "$WORK" "$COUNT" 2>/dev/null
