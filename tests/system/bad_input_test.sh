#!/usr/bin/env bash
# Tickets no producer should write, fed to the real program at start-up and through the hand-off:
# each gives a panel or the described error, never a crash.
source "$(dirname "$0")/lib.sh"
J=$APP/jobs
mkdir -p "$J"

head -c 200000 /dev/urandom >"$J/garbage.job"
{ printf 'file=%s/data\nname=' "$J"; head -c 10000000 /dev/zero | tr '\0' n; printf '\nprinter=p\n'; } >"$J/huge-line.job"
{ printf 'file=%s/data\n' "$J"; for i in $(seq 40000); do printf 'key%d=value %d\n' "$i" "$i"; done; printf 'copies=3\n'; } >"$J/many-keys.job"
printf 'file=%s/data\nname=\xc3\x28 broken \xe2\x82\nprinter=p\n' "$J" >"$J/broken-utf8.job"
printf 'file=%s/data\nname=\xf0\x9f\x96\xa8 four-byte\n' "$J" >"$J/emoji.job"
printf 'name=no file key at all\ncopies=99999999999\n' >"$J/no-file.job"
printf '\xef\xbb\xbffile=%s/data\n\0after the nul\n' "$J" >"$J/bom-nul.job"
: >"$J/empty.job"
printf 'data' >"$J/data"

"$APP/quillaven" >"$WORK/running.out" 2>&1 &
RUNNING=$!
CHILDREN+=("$RUNNING")
check "starts with every odd ticket listed" wait_for listening
for name in bom-nul broken-utf8 emoji empty garbage huge-line many-keys no-file; do
  check "$name listed" wait_for log_has_line "Add Job: $name.job"
done
check "broken UTF-8 gives no name" log_has_line $'\tname: '
check "a four-byte character is a character" bash -c "run_log() { cat '$APP'/log/*.log; }; run_log | tr -d '\r' | grep -qx \$'\\tname: \\xf0\\x9f\\x96\\xa8 four-byte   '"
check "a missing file key fails the data file's lock only" log_has_line "Lock file error: "
check "the ticket of that job is locked" wait_for log_has_line "Lock file successfully: no-file.job"

# The same through the hand-off, and texts that name no ticket at all.
for text in "$J/garbage.job" "$J/huge-line.job" "$(printf 'bad\x01\x7f\xff path')" "$J" \
  "$(head -c 5000 /dev/zero | tr '\0' '/')"; do
  "$APP/quillaven" "$text" 2>/dev/null || true
done
check "a listed ticket handed over is a line, not a box" \
  wait_for log_has_line "Hand-off of a job listed already: $J/garbage.job"
check "and no box for it" bash -c "! grep -aqF 'garbage.job' '$WORK/running.out'"
check "a folder gives the open error" wait_for grep -aqxF "quillaven: Cannot open file $J." "$WORK/running.out"
check "still running" kill -0 "$RUNNING"
check "ends with status 0" stopped_with_0
finish
