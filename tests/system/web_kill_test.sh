#!/usr/bin/env bash
# Exactly once for web pages: a client sends 300 jobs to three capturing queues in turn, each with
# an idempotency key of its own, retrying a job with the same key on every error (refused while
# the program is down, reset, no answer, 5xx), while the real program with "Let web pages print"
# (and "Print new jobs at once" off) is killed (SIGKILL) at a random moment five times and started
# again. In the end every job
# answered 201 or 200 printed exactly once, byte for byte, and none printed twice.
# QUILLAVEN_KILL_SEED repeats a run's random moments; QUILLAVEN_WEB_KILL_JOBS sets how many jobs
# (300 unless set).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT
HERE=$(cd "$(dirname "$0")" && pwd)
CLIENT=$HERE/web_client.py
SHOP=https://shop.example

JOB_COUNT=${QUILLAVEN_WEB_KILL_JOBS:-300}
ROUNDS=5
SEED=${QUILLAVEN_KILL_SEED:-$(date +%s)}
RANDOM=$SEED
echo "random seed $SEED, $JOB_COUNT jobs, $ROUNDS kills"

cupsd_start
# Three queues, which print side by side, so the jobs have printed within a few minutes.
QUEUES=(cap cap2 cap3)
for queue in "${QUEUES[@]}"; do cupsd_add_queue "$queue"; done
OUT=$CUPSD_DIR/out

printf 'MiniToExit=1\nWebPrint=true\nWebOrigins=%s\n' "$SHOP" >"$APP/quillaven.cfg"
web_listening() { ss -ltnH 'sport = :37052' | grep -q .; }
answered() { [ -f "$WORK/results" ] && wc -l <"$WORK/results"; }
documents() { find "$OUT" -name '*.data' 2>/dev/null | wc -l; }
# The queue holds nothing that will still print: only documents their killed sender never
# ended (size 0), which never print.
queue_settled() { ! lpstat -o 2>/dev/null | awk '$3 != 0 {found = 1} END {exit !found}'; }

start_running
check "listens for web pages" wait_for web_listening
/usr/bin/python3 "$CLIENT" burst "$JOB_COUNT" "$SHOP" "$(IFS=,; echo "${QUEUES[*]}")" \
  "$WORK/bodies" "$WORK/results" &
SENDER=$!
CHILDREN+=("$SENDER")
for round in $(seq 1 "$ROUNDS"); do
  # 0.3 to 2.5 s, in steps of 10 ms, into the run: the random moment of this round's kill; then
  # down for up to 0.5 s, so the client meets refused connections.
  delay=$((30 + RANDOM % 221))
  down=$((RANDOM % 51))
  sleep "$((delay / 100)).$(printf '%02d' $((delay % 100)))"
  kill -KILL "$RUNNING"
  wait "$RUNNING" 2>/dev/null || true
  echo "round $round: killed after $((delay * 10)) ms; $(answered || echo 0) jobs answered," \
    "$(documents) documents so far"
  sleep "0.$(printf '%02d' "$down")"
  start_running
done
sender_done() { ! still_running "$SENDER"; }
check "the client has sent every job" wait_long sender_done
wait "$SENDER" || true
check "every job was answered 201 or 200" \
  bash -c "[ \"\$(awk '\$2 == 200 || \$2 == 201' '$WORK/results' | wc -l)\" -eq $JOB_COUNT ]"
all_printed() { [ "$(documents)" -ge "$(awk '$2 == 200 || $2 == 201' "$WORK/results" | wc -l)" ]; }
check "as many documents as jobs answered" wait_long all_printed
check "the queue settles" wait_long queue_settled
check "the last run ends in order" stopped_with_0
check "every job answered printed exactly once, byte for byte, none twice" \
  /usr/bin/python3 "$CLIENT" tally "$WORK/bodies" "$WORK/results" "$OUT"
echo "documents: $(documents) for $JOB_COUNT jobs; answered 200 (a retry that found its job):" \
  "$(awk '$2 == 200' "$WORK/results" | wc -l)"
finish
