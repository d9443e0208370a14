# Shared set-up of the benchmark scripts that run the real program. Source it after setting BUILD.

# bench_isolate SCRIPT ARGS...: runs SCRIPT again with ARGS in network and process namespaces of
# its own, so port 37051 is private to it and every process it starts ends with it; returns at
# once when already inside them.
bench_isolate() {
  [ "${QUILLAVEN_BENCH_ISOLATED:-}" = 1 ] && return 0
  exec unshare --net --pid --mount-proc --fork -- env QUILLAVEN_BENCH_ISOLATED=1 bash -c \
    'ip link set lo up && bash "$@"' bash "$@"
}

# bench_work: a temporary folder WORK with a private runtime folder and home; no scheduler,
# display or session bus is asked. The running instance (RUNNING) and WORK go at exit.
bench_work() {
  WORK=$(mktemp -d /tmp/quillaven-bench.XXXXXX)
  RUNNING=
  trap 'if [ -n "$RUNNING" ]; then kill "$RUNNING" 2>/dev/null; wait "$RUNNING"; fi; rm -rf "$WORK"' EXIT
  mkdir -p "$WORK/runtime"
  chmod 700 "$WORK/runtime"
  export XDG_RUNTIME_DIR=$WORK/runtime HOME=$WORK QT_QPA_PLATFORM=offscreen
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus CUPS_SERVER=$WORK/no-scheduler
  unset PRINTER LPDEST DISPLAY WAYLAND_DISPLAY
}

# bench_program DIR: a copy of the built program in DIR.
bench_program() {
  mkdir -p "$1"
  cp "$BUILD"/quillaven "$BUILD"/lib*.so "$1"/
}

# bench_tickets COUNT: data files and their tickets $WORK/tickets/t0.prn.job ... t<COUNT-1>.prn.job,
# so that each forwarded start adds a panel and none makes an error box.
bench_tickets() {
  mkdir -p "$WORK/tickets"
  local i
  for i in $(seq 0 $(($1 - 1))); do
    printf 'data' >"$WORK/tickets/t$i.prn"
    printf 'file=%s\nname=Bench %d\nprinter=none\n' "$WORK/tickets/t$i.prn" "$i" \
      >"$WORK/tickets/t$i.prn.job"
  done
}

# bench_wait_listening PORT MESSAGE: waits up to 10 s for a listener on PORT; fails saying
# MESSAGE when none came.
bench_wait_listening() {
  local _
  for _ in $(seq 200); do
    ss -ltnH "sport = :$1" | grep -q . && return 0
    sleep 0.05
  done
  echo "$2" >&2
  return 1
}

# bench_start_running: the running instance of $WORK/app, its pid in RUNNING; fails unless it
# listens within 10 s.
bench_start_running() {
  "$WORK/app/quillaven" >"$WORK/running.out" 2>&1 &
  RUNNING=$!
  bench_wait_listening 37051 "the running instance never listened"
}
