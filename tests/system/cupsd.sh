# A private CUPS scheduler for tests, in a fresh temporary folder, never the system's own.
# Source this file, then:
#   cupsd_start              starts cupsd, exports CUPS_SERVER, unsets PRINTER and LPDEST; with
#                            CUPSD_LISTEN=ADDRESS:PORT it also listens there for other hosts, and
#                            with CUPSD_IN=(COMMAND...) it runs under that command (nsenter into a
#                            network namespace of its own, for one)
#   cupsd_add_queue NAME     adds a raw queue NAME whose jobs are captured, each job's bytes in
#                            $CUPSD_DIR/out/NAME/<job-id>.data and its title in <job-id>.title
#   cupsd_captured NAME      lists the captured data files of queue NAME
#   cupsd_share_queue NAME   lets other hosts print to queue NAME
#   cupsd_add_failing_queue NAME   a queue whose backend fails every job; the job ends aborted
#                            and the queue stays enabled
#   cupsd_add_refused_queue NAME   a capturing queue that is listed, but whose attributes the
#                            scheduler's policy refuses to everyone (Get-Printer-Attributes gives
#                            Forbidden)
#   cupsd_freeze / cupsd_thaw   makes it stop answering (SIGSTOP), and answer again (SIGCONT)
#   cupsd_stop               stops it and waits for it (also done by cupsd_cleanup)
#   cupsd_launch             starts it again on the same folder after cupsd_stop
#   cupsd_cleanup            stops it and removes the folder
# Needs root (cupsd runs capture backends of mode 0700 as root).

CUPSD_DIR=""
CUPSD_PID=""

cupsd_start() {
  CUPSD_DIR=$(mktemp -d /tmp/quillaven-cupsd.XXXXXX)
  chmod 755 "$CUPSD_DIR"
  local d=$CUPSD_DIR
  mkdir -p "$d"/{run,spool,tmp,cache,state,log,out,home,lib/backend,ppd}
  chmod 1777 "$d/tmp" "$d/out"
  for sub in daemon notifier; do
    [ -e /usr/lib/cups/$sub ] && ln -s /usr/lib/cups/$sub "$d/lib/$sub"
  done
  [ -e /usr/lib/cups/filter ] && ln -s /usr/lib/cups/filter "$d/lib/filter"
  cat >"$d/lib/backend/capture" <<'BACKEND'
#!/bin/sh
# capture backend: job-id user title copies options [file]
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Test capture"'; exit 0; }
dir=${DEVICE_URI#capture:}
mkdir -p "$dir"
printf '%s' "$3" >"$dir/$1.title.tmp"
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$dir/$1.data.tmp" || exit 1
mv "$dir/$1.data.tmp" "$dir/$1.data"
mv "$dir/$1.title.tmp" "$dir/$1.title"
exit 0
BACKEND
  cat >"$d/lib/backend/failing" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct failing "Unknown" "Test failure"'; exit 0; }
cat >/dev/null
exit 1
BACKEND
  chmod 0700 "$d/lib/backend/capture" "$d/lib/backend/failing"
  cat >"$d/cups-files.conf" <<CONF
ServerRoot $d
RequestRoot $d/spool
TempDir $d/tmp
CacheDir $d/cache
StateDir $d/state
ServerBin $d/lib
DataDir /usr/share/cups
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
Printcap $d/printcap
SystemGroup root
LogFileGroup root
CONF
  local network=""
  [ -n "${CUPSD_LISTEN:-}" ] && network="Listen $CUPSD_LISTEN
ServerAlias *
DefaultEncryption Never"
  cat >"$d/cupsd.conf" <<CONF
Listen $d/run/cups.sock
$network
Browsing No
WebInterface No
PreserveJobHistory Yes
PreserveJobFiles No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Policy refuse-attributes>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit Get-Printer-Attributes>
    AuthType Default
    Require user quillaven-nobody
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cupsd_launch
}

# Starts cupsd on the folder of cupsd_start (again, after cupsd_stop: queues and jobs it kept
# come back) and waits until it answers.
cupsd_launch() {
  local d=$CUPSD_DIR
  ${CUPSD_IN[@]+"${CUPSD_IN[@]}"} /usr/sbin/cupsd -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" \
    >>"$d/log/stdout" 2>&1 &
  CUPSD_PID=$!
  export CUPS_SERVER=$d/run/cups.sock
  unset PRINTER LPDEST
  local i
  for i in $(seq 200); do
    [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ] && return 0
    sleep 0.05
  done
  echo "private cupsd did not start:" >&2
  cat "$d/log/stdout" "$d/log/error_log" >&2 2>/dev/null
  return 1
}

cupsd_add_queue() {
  mkdir -p "$CUPSD_DIR/out/$1"
  lpadmin -p "$1" -E -v "capture:$CUPSD_DIR/out/$1" -m raw 2>/dev/null
}

# cupsd_captured NAME: the data files queue NAME has captured, one a line.
cupsd_captured() { find "$CUPSD_DIR/out/$1" -name '*.data'; }

cupsd_share_queue() { lpadmin -p "$1" -o printer-is-shared=true 2>/dev/null; }

cupsd_add_failing_queue() {
  lpadmin -p "$1" -E -v "failing:/dev/null" -m raw -o printer-error-policy=abort-job 2>/dev/null
}

cupsd_add_refused_queue() {
  cupsd_add_queue "$1" && lpadmin -p "$1" -o printer-op-policy=refuse-attributes 2>/dev/null
}

# A scheduler a test has frozen (SIGSTOP) is woken first, so it can take the stop signal.
cupsd_stop() {
  if [ -n "$CUPSD_PID" ]; then
    kill -CONT "$CUPSD_PID" 2>/dev/null || true
    kill -TERM "$CUPSD_PID" 2>/dev/null || true
    if declare -F wait_exit >/dev/null; then
      wait_exit "$CUPSD_PID" 30 || true
    else
      wait "$CUPSD_PID" 2>/dev/null || true
    fi
    CUPSD_PID=""
  fi
}

# cupsd_freeze / cupsd_thaw: the scheduler stops answering, as a hung one or one behind a dead
# link does, and answers again.
cupsd_freeze() { kill -STOP "$CUPSD_PID"; }
cupsd_thaw() { kill -CONT "$CUPSD_PID"; }

cupsd_cleanup() {
  cupsd_stop
  [ -n "$CUPSD_DIR" ] && rm -rf "$CUPSD_DIR"
  CUPSD_DIR=""
}
