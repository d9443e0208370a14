#!/usr/bin/env bash
# The start-up diagnostics with the real folders, environment and CUPS: a private scheduler with
# two capturing queues and one its policy refuses to describe, one without queues, and none at
# all; the jobs and temp folders present, missing, or blocked by a file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cupsd.sh"
trap 'cupsd_cleanup; cleanup' EXIT

mkdir -p "$APP/tests"
cp "$BUILD/tests/diagnostics_driver" "$APP/tests/"
EXE=$APP/quillaven
unset QUILLAVEN QUILLAVENJOBS KVL_DATA_PATH AMBREL AMBREL_TEMP
# Runs the three reports in the window's order; the messages go to $WORK/log, the list to
# $WORK/printers.
diagnose() { env "$@" "$APP/tests/diagnostics_driver" "$EXE" "$WORK/printers" >"$WORK/log"; }
log_is() { cmp -s "$WORK/log" <(printf "$1"); }
ENV_UNSET='\nEnvironment variables:\nQUILLAVEN     = \nQUILLAVENJOBS = \nKVL_DATA_PATH = \nAMBREL        = \nAMBREL_TEMP   = \n\n'

# --- Two capturing queues, one refused by policy, and a user's saved instance of a queue.
cupsd_start
export HOME=$CUPSD_DIR/home
cupsd_add_queue capB
cupsd_add_refused_queue refused
cupsd_add_queue capA
lpoptions -p capA/two -o copies=2 >/dev/null
check "lpstat shows three queues and the instance" \
  test "$(lpstat -p | grep -c '^printer')" -eq 4 -a "$(lpstat -p | grep -c '^printer capA/two ')" -eq 1
check "run with a scheduler" diagnose
check "whole report, folders created, answering queues listed once in order" log_is \
  "${ENV_UNSET}CreateDir($APP/jobs/)\nCreateDir($APP/temp/)\nFound Printers:\n\t* capA\n\t* capB\n"
check "printer list" cmp -s "$WORK/printers" <(printf 'capA\ncapB\n')
check "folders made" test -d "$APP/jobs" -a -d "$APP/temp" -a ! -e "$APP/xml"

# --- Inherited values, exact spelling first, otherwise any letter case; folders present.
check "run with values" diagnose QUILLAVEN='/a b/$x "q"' ambrel=/lower/ambrel \
  KVL_DATA_PATH= AMBREL_TEMP=/exact/ Ambrel_Temp=/other/
check "values and present folders" log_is "\nEnvironment variables:\nQUILLAVEN     = /a b/\$x \"q\"\nQUILLAVENJOBS = \nKVL_DATA_PATH = \nAMBREL        = /lower/ambrel\nAMBREL_TEMP   = /exact/\n\nDirectoryExists: $APP/jobs/\nDirectoryExists: $APP/temp/\nFound Printers:\n\t* capA\n\t* capB\n"

# --- A scheduler without queues: the heading alone.
lpadmin -x capA && lpadmin -x capB && lpadmin -x refused
rm -rf "$APP/temp"
echo "in the way" >"$APP/temp"
check "run without queues" diagnose
check "heading alone, temp blocked by a file" log_is \
  "${ENV_UNSET}DirectoryExists: $APP/jobs/\nCreateDir($APP/temp/)\nFound Printers:\n"
check "empty printer list" test ! -s "$WORK/printers"
check "the file stays" grep -qx "in the way" "$APP/temp"

# --- No scheduler: the failure with CUPS's code (service unavailable) and nothing else.
cupsd_stop
check "run without a scheduler" diagnose
check "enumeration failure alone" log_is \
  "${ENV_UNSET}DirectoryExists: $APP/jobs/\nCreateDir($APP/temp/)\nEnumPrinters failed: 1282\n\n"
check "no printers" test ! -s "$WORK/printers"
check "a socket that never existed" diagnose CUPS_SERVER="$WORK/no-such.sock"
check "the same failure" bash -c 'tail -n 2 "$1" | cmp -s - <(printf "EnumPrinters failed: 1282\n\n")' _ "$WORK/log"

finish
