#!/usr/bin/env bash
# `bash tools/setup.sh run` builds the program alone: the targets it names compile the executable,
# the core, the platform layers and the Qt front end, and no test, driver or benchmark. Read from
# the build's own plan (ninja's list of the commands) in a freshly configured folder.
# Usage: program_targets_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/quillaven-targets.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "program targets: $*" >&2
  exit 1
}

targets=$(bash -c "source <(sed -n '/^PROGRAM_TARGETS=/p' '$source_dir/tools/setup.sh') &&
  echo \"\${PROGRAM_TARGETS[@]}\"")
[ -n "$targets" ] || fail "tools/setup.sh names no PROGRAM_TARGETS"
cmake -S "$source_dir" -B "$work" -G Ninja >"$work.configure" 2>&1 ||
  fail "configure failed: $(tail -5 "$work.configure")"
rm -f "$work.configure"
# Every command that building the targets runs, none of them run.
# shellcheck disable=SC2086
ninja -C "$work" -t commands $targets >"$work/plan" 2>&1 ||
  fail "no plan for $targets: $(tail -5 "$work/plan")"
compiled=$(grep -o -- "-c $source_dir/[^ ]*" "$work/plan" | sed "s|-c $source_dir/||" | sort -u)

for needed in main/quillaven.cpp app/main_window.cpp platform/posix/listen_socket.cpp \
  platform/cups/cups_spooler.cpp platform/dbus/dbus_environment_notifier.cpp ui/qt/frmmain.cpp; do
  grep -qx "$needed" <<<"$compiled" || fail "$targets do not build $needed"
done
extra=$(grep -E '^(tests|bench)/' <<<"$compiled" || true)
[ -z "$extra" ] || fail "$targets also build: $(tr '\n' ' ' <<<"$extra")"
echo "$targets: $(wc -l <<<"$compiled") sources, no test or benchmark"
