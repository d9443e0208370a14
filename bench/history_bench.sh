#!/usr/bin/env bash
# The History page of the real window with a record of COUNT jobs, offscreen: shown, and filtered
# as one types. Figures only. Usage: history_bench.sh [BUILD] [COUNT]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
COUNT=${2:-100000}
source "$HERE/lib.sh"
bench_isolate "$0" "$BUILD" "$COUNT"
bench_work
"$BUILD/bench/history_bench" "$WORK" "$COUNT" 2>/dev/null
