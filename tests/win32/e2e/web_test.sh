#!/usr/bin/env bash
# The endpoint for web pages in the Windows program under Wine, reached by a Linux client in the
# test's namespace: no port without "Let web pages print"; with it, port 37052 on 127.0.0.1
# answers, a rebound Host is refused, and a request whose sender the system does not name (Wine
# names no owning process for a Linux program's connection) is refused too, each with its run-log
# line. A Windows program's requests: web_client_test.sh.
source "$(dirname "$0")/lib.sh"

e2e_display
e2e_prefix
e2e_app
SHOP=https://shop.example
web_listening() { ss -ltnH 'sport = :37052' | grep -q .; }
# ask HOST: a GET of the printers naming HOST; the status in STATUS.
ask() {
  STATUS=$(curl -s -o /dev/null -w '%{http_code}' --max-time 20 -H "Host: $1" -H "Origin: $SHOP" \
    http://127.0.0.1:37052/v1/printers)
}

printf 'MiniToExit=0\r\n' >"$APP/quillaven.cfg"
start_program
check "no port without WebPrint" bash -c "! ss -ltnH 'sport = :37052' | grep -q ."
check "the window closes" drive close "$MAIN"
check "the program ends with status 0" program_ended_with 0
rm -rf "$APP/log"

printf 'MiniToExit=0\r\nWebPrint=true\r\nWebOrigins=%s\r\n' "$SHOP" >"$APP/quillaven.cfg"
start_program
check "listens on 37052 with WebPrint" wait_for web_listening
check "logs it" wait_for log_has_line "Web pages may print: listening on port 37052"
ask evil.example:37052
check "a rebound Host: 403" [ "$STATUS" = 403 ]
check "a rebound Host: its line" wait_for log_has_line \
  "Web request refused: Host not allowed (origin $SHOP)"
ask 127.0.0.1:37052
check "a sender the system does not name: 403" [ "$STATUS" = 403 ]
check "a sender the system does not name: its line" wait_for log_has_line \
  "Web request refused: the sender's user is not known (origin $SHOP)"
check "still running" program_running
check "the window closes" drive close "$MAIN"
check "the program ends with status 0" program_ended_with 0
[ "$FAILED" -eq 0 ] || show_failure_context
finish
