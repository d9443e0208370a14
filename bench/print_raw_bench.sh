#!/usr/bin/env bash
# PrintRaw against `lp -o raw` on the same file and the same private cupsd, beside the time it
# takes just to read the file, with the printing process's peak memory over its idle peak.
# Prints figures; asserts nothing. Needs root (the private cupsd runs its backend as root).
# Usage: print_raw_bench.sh [BUILD] [SIZE_MIB] [RUNS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
SIZE_MIB=${2:-1024}
RUNS=${3:-3}
DRIVER=$BUILD/bench/print_raw_driver
WORK=$(mktemp -d /tmp/quillaven-bench.XXXXXX)
source "$HERE/../tests/system/cupsd.sh"
trap 'cupsd_cleanup; rm -rf "$WORK"' EXIT
export HOME=$WORK LC_ALL=C.UTF-8

cupsd_start
# A raw queue whose backend reads every job and keeps nothing, so a large job costs no disk.
cat >"$CUPSD_DIR/lib/backend/discard" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct discard "Unknown" "Benchmark discard"'; exit 0; }
if [ -n "$6" ]; then cat "$6"; else cat; fi >/dev/null
BACKEND
chmod 0700 "$CUPSD_DIR/lib/backend/discard"
lpadmin -p bench -E -v discard:/dev/null -m raw 2>/dev/null

DATA=$WORK/data.prn
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom >"$DATA"
printf 'file=%s\nname=Benchmark\nprinter=bench\n' "$DATA" >"$DATA.job"

now() { date +%s.%N; }
# calc EXPRESSION: floating-point arithmetic.
calc() { awk "BEGIN { print $1 }"; }
# Waits until the queue has no job left to print, so runs do not overlap.
drained() { for _ in $(seq 6000); do [ -z "$(lpstat -o)" ] && return 0; sleep 0.05; done; return 1; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

cat "$DATA" >/dev/null  # the same warm page cache for every reader
: >"$WORK/cat" >"$WORK/lp" >"$WORK/raw" >"$WORK/raw_process" >"$WORK/memory"
for run in $(seq "$RUNS"); do
  start=$(now); cat "$DATA" >/dev/null; end=$(now)
  calc "$end - $start" >>"$WORK/cat"

  start=$(now)
  "$DRIVER" --stats "$DATA.job" >/dev/null 2>"$WORK/stats"
  end=$(now)
  calc "$end - $start" >>"$WORK/raw_process"
  sed -n 's/.*print_seconds=\([0-9.e-]*\).*/\1/p' "$WORK/stats" >>"$WORK/raw"
  sed -n 's/idle_hwm_kib=\([0-9]*\) print_hwm_kib=\([0-9]*\).*/\1 \2/p' "$WORK/stats" >>"$WORK/memory"
  drained

  start=$(now)
  lp -d bench -o raw -t Benchmark "$DATA" >/dev/null
  end=$(now)
  calc "$end - $start" >>"$WORK/lp"
  drained
done

cat_s=$(median <"$WORK/cat")
raw_s=$(median <"$WORK/raw")
raw_process_s=$(median <"$WORK/raw_process")
lp_s=$(median <"$WORK/lp")
read -r idle_kib peak_kib < <(sort -k2 -g "$WORK/memory" | tail -1)
printf 'file: %d MiB, private cupsd, discarding raw queue, median of %d runs\n' "$SIZE_MIB" "$RUNS"
printf '  read the file (cat > /dev/null)   %8.3f s\n' "$cat_s"
printf '  PrintRaw (the call)               %8.3f s   %.2fx the read\n' "$raw_s" \
  "$(calc "$raw_s / $cat_s")"
printf '  PrintRaw (whole driver process)   %8.3f s\n' "$raw_process_s"
printf '  lp -o raw (whole process)         %8.3f s   %.2fx the read\n' "$lp_s" \
  "$(calc "$lp_s / $cat_s")"
printf '  lp -o raw / PrintRaw              %8.2fx   (goal: at least 1.5x)\n' \
  "$(calc "$lp_s / $raw_s")"
printf '  lp -o raw / PrintRaw process      %8.2fx\n' "$(calc "$lp_s / $raw_process_s")"
printf '  peak memory: idle %d KiB, printing %d KiB, +%d KiB   (goal: at most +2048 KiB)\n' \
  "$idle_kib" "$peak_kib" "$((peak_kib - idle_kib))"
