# The check of an unattended station's printing shared by the system test and the Windows
# program's end-to-end test. Source it after checks.sh, cupsd.sh and the test's lib.sh: it reads
# the run log (run_log), the queues' captured documents (cupsd_captured), the printers by job
# number (PRINTERS: job N goes to ${PRINTERS[N % 4]}) and the bytes each job was sent with
# ($WORK/sent/N).

# printed_in_listed_order PRINTER FOLDER: every job listed for PRINTER was printed there once,
# whole, in the order the run log lists it ("Add Job: " and FOLDER, the jobs folder as the run log
# spells it with its final separator, then N.prn.job); says what differs when not.
printed_in_listed_order() {
  local printer=$1 listed printed folder
  folder=$(printf '%s' "$2" | sed 's/[][\\/.*^$,]/\\&/g')  # literal in the pattern below
  listed=$(run_log | tr -d '\r' | sed -n "s,^Add Job: $folder\([0-9]*\)\.prn\.job\$,\1,p" |
    while read -r n; do [ "${PRINTERS[$((n % 4))]}" = "$printer" ] && echo "$n"; done)
  printed=$(for f in $(cupsd_captured "$printer" | sort -V); do
    title=$(cat "${f%.data}.title")
    n=${title%% *}
    cmp -s "$f" "$WORK/sent/$n" || echo "bytes of $n differ"
    echo "$n"
  done)
  [ "$listed" = "$printed" ] || {
    echo "listed for $printer: $(echo $listed)" >&2
    echo "printed on $printer: $(echo $printed)" >&2
    return 1
  }
}
