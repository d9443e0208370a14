#!/usr/bin/env bash
# The client in a real browser: headless Chromium on a test page of an https origin made a public
# one, as a shop's page is. Without Quillaven the page is told it is not running; without the
# browser's leave to reach this computer it is told the browser blocked it; a site the person
# denies on the prompt is told so; neither prints anything. With the leave, the client imported
# from the endpoint asks for access (Allow pressed through the accessibility bus), then 20 jobs go
# to two capturing queues: each printed once, byte for byte, and the page sees each reach
# "printed"; over a bad line (no event stream, each first answer lost) jobs are sent again with
# their keys and print once; the example page prints its text too.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT
HERE=$(cd "$(dirname "$0")" && pwd)
DRIVER=$HERE/web_browser.py
SITE=$WORK/site
ORIGIN=https://127.0.0.2:8443

# The page's origin: the test page, the client's source file, and a throw-away certificate.
mkdir -p "$SITE"
cp "$HERE/web_page.html" "$SITE/"
cp "$HERE/../../web/quillaven.js" "$HERE/../../web/example.html" "$SITE/"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.2 \
  -addext subjectAltName=IP:127.0.0.2 -keyout "$SITE/key.pem" -out "$SITE/cert.pem" 2>/dev/null
# browse SCENARIO SECONDS: the driver's run, bounded (the four runs within the test's time
# limit); its facts in $WORK/SCENARIO.facts.
browse() {
  timeout "$2" /usr/bin/python3 "$DRIVER" "$1" "$SITE" "$WORK/$1.facts" "$WORK/sent" \
    >"$WORK/$1.out" 2>&1 || { sed 's/^/  driver: /' "$WORK/$1.out" >&2; return 1; }
}
fact() { sed -n "s/^$1=//p" "$WORK/$2.facts" 2>/dev/null; }
has_fact() { [ "$(fact "$1" "$3")" = "$2" ] || { echo "  $1: '$(fact "$1" "$3")', not '$2'" >&2; return 1; }; }

cupsd_start
cupsd_add_queue cap1
cupsd_add_queue cap2
captures() { find "$CUPSD_DIR/out" -name '*.data' 2>/dev/null | wc -l; }
has_captures() { [ "$(captures)" -ge "$1" ]; }
web_listening() { ss -ltnH 'sport = :37052' | grep -q .; }

check "with nothing on the port, the page is told Quillaven is not running" browse not-running 50
check "  as not-running" has_fact printers.kind not-running not-running

xsession_start notray  # the prompt needs a window manager, not a tray
a11y_start
export A11Y  # the driver presses Allow through it
printf 'MiniToExit=false\nWebPrint=true\n' >"$APP/quillaven.cfg"
start_running
check "listens" wait_for web_listening

# The client, to any origin, as the program carries it; the Host is still checked.
curl -s --max-time 20 -D "$WORK/client.head" -o "$WORK/client.js" -H "Origin: https://any.example" \
  http://127.0.0.1:37052/v1/quillaven.js
header_is() { tr -d '\r' <"$WORK/client.head" | grep -qix "$1"; }
check "the client served" header_is 'HTTP/1.1 200 OK'
check "  as text/javascript" header_is 'Content-Type: text/javascript'
check "  to any origin" header_is 'Access-Control-Allow-Origin: \*'
check "  the source file's bytes" cmp -s "$WORK/client.js" "$HERE/../../web/quillaven.js"
REBOUND=$(curl -s --max-time 20 -o /dev/null -w '%{http_code}' -H "Host: shop.example:37052" \
  -H "Origin: https://any.example" http://127.0.0.1:37052/v1/quillaven.js)
check "  not to a rebound Host" [ "$REBOUND" = 403 ]
check "  which is logged" wait_for log_has_line "Web request refused: Host not allowed (origin https://any.example)"

web_requests() { run_log | grep -ac 'Web request' || true; }
REQUESTS=$(web_requests)
check "without the browser's leave, the page runs" browse blocked 50
check "  printers: the browser blocked it" has_fact printers.kind blocked blocked
check "  with the permission's state" bash -c "grep -Eqx 'printers.permission=(prompt|denied)' '$WORK/blocked.facts'"
echo "  (the browser's word on local network access: $(fact printers.permission blocked))"
check "  a job: blocked too" has_fact print.kind blocked blocked
check "  nothing reached Quillaven (which would refuse the site, not yet allowed)" [ "$(web_requests)" -eq "$REQUESTS" ]
check "  nothing printed" [ "$(captures)" -eq 0 ]

check "a site the person denies runs" browse denied 50
check "  Deny pressed on the prompt" has_fact deny.pressed true denied
check "  the page is told it is denied" has_fact access.kind denied denied
check "  so are its printers" has_fact printers.kind denied denied
check "  and its job" has_fact print.kind denied denied
check "  logged" wait_for log_has_line "Web pages: denied: https://127.0.0.2:8444"
check "  nothing printed" [ "$(captures)" -eq 0 ]

check "with the browser's leave, the page runs" browse granted 200
check "  the client imported from the endpoint" has_fact served true granted
check "  before the site is allowed, the page is told it is denied" has_fact before.kind denied granted
check "  the endpoint refused it for its origin" wait_for log_has_line "Web request refused: origin not allowed (origin $ORIGIN)"
check "  Allow pressed on the prompt" has_fact allow.pressed true granted
check "  the page may print" has_fact access '{"granted": true}' granted
check "  the printers listed" has_fact printers "cap1 cap2" granted
check "  20 jobs answered, each its own id" bash -c "[ '$(fact jobs.answered granted)' = 20 ] && [ '$(fact jobs.ids granted)' = 20 ]"
check "  each printed, as the page saw" has_fact jobs.printed 20 granted
check "  one copy each" has_fact jobs.copies 20 granted
check "  its last state event printed" has_fact jobs.seen.printed 20 granted
check "  no errors" has_fact jobs.errors '[]' granted
check "over a bad line, each first answer lost" has_fact bad.lost 4 granted
check "  the 4 jobs still answered, each its own id" bash -c "[ '$(fact bad.answered granted)' = 4 ] && [ '$(fact bad.ids granted)' = 4 ]"
check "  each seen to print with no event stream" bash -c "[ '$(fact bad.printed granted)' = 4 ] && [ '$(fact bad.seen.printed granted)' = 4 ]"
check "  no errors" has_fact bad.errors '[]' granted
check "logged as allowed" wait_for log_has_line "Web pages: allowed to print: $ORIGIN"
check "the example page printed its text" has_fact example printed granted
check "26 documents captured" wait_for has_captures 26
# Each job printed once, byte for byte, on its own queue (found by its title: the job's name,
# padded with blanks as the spooler is given it). printed_once TITLE COUNT SENT-PREFIX
printed_once() {
  local n queue found
  for n in $(seq 0 $(($2 - 1))); do
    queue=cap$((n % 2 + 1))
    found=$(grep -lxE "$1 $n *" "$CUPSD_DIR"/out/*/*.title 2>/dev/null || true)
    [ "$(wc -w <<<"$found")" -eq 1 ] || { echo "  $1 $n: captured $(wc -w <<<"$found") times" >&2; return 1; }
    [ "$(basename "$(dirname "$found")")" = "$queue" ] || { echo "  $1 $n: not on $queue" >&2; return 1; }
    cmp -s "${found%.title}.data" "$WORK/sent/$3$n.data" || { echo "  $1 $n: bytes differ" >&2; return 1; }
  done
}
check "each job printed once, byte for byte, on its queue" printed_once "browser job" 20 ""
check "so was each over the bad line" printed_once "bad line job" 4 bad-
example_printed() {
  local found
  found=$(grep -lxE "Example page *" "$CUPSD_DIR"/out/cap1/*.title 2>/dev/null || true)
  [ "$(wc -w <<<"$found")" -eq 2 ] || { echo "  captured $(wc -w <<<"$found") times" >&2; return 1; }
  for title in $found; do cmp -s "${title%.title}.data" "$WORK/sent/example.data" || return 1; done
}
check "the example's two copies, byte for byte" example_printed
queues_empty() { [ -z "$(lpstat -o 2>/dev/null)" ]; }
check "the queues hold nothing more" wait_for queues_empty
check "nothing more" [ "$(captures)" -eq 26 ]
check "ends with status 0" stopped_with_0
finish
