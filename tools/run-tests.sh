#!/usr/bin/env bash
# Builds and runs every test: the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# those of the core's threads under ThreadSanitizer, each fuzz target for a bounded time, then the
# whole suite (unit and system tests) on the normal build, then the Windows program's tests under
# Wine (tools/windows-tests.sh), whose summary is the last thing printed. Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
jobs=$(nproc)

echo "== the layers: the core is standard C++, includes go down only"
bash tools/check-layers.sh
echo "== the layout: every source as .clang-format says"
bash tools/check-format.sh

echo "== sanitizer build and unit tests"
cmake -S . -B build-asan -DQUILLAVEN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs" --target quillaven_core_tests quillaven_posix_tests \
  quillaven_cups_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit -j"$jobs" --output-on-failure

# The core's threads (presses, the printer poll, the end of the run) under ThreadSanitizer, with
# the tests' plain mutex-and-queue event loop, whose hand-over it sees (Qt's queue lock it cannot).
echo "== ThreadSanitizer build and the core's thread tests"
cmake -S . -B build-tsan -DQUILLAVEN_TSAN=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-tsan -j"$jobs" --target quillaven_core_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -L unit -j"$jobs" --output-on-failure \
  -R 'MainWindow|JobPanel|JobList|PressThread|PrinterWatch|EndOfRun|PrintPress|StopFlag|DelayedPost'

echo "== fuzz targets, ${FUZZ_SECONDS} s each"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUILLAVEN_FUZZ=ON >/dev/null
for source in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  cmake --build build-fuzz -j"$jobs" --target "$name" >/dev/null
  corpus=$(mktemp -d)
  seeds=tests/fuzz/corpus/${name%_fuzz}
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  "build-fuzz/tests/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=4096 \
    -print_final_stats=0 "$corpus" 2>"$corpus.log" || {
    tail -50 "$corpus.log"
    echo "fuzz target $name failed" >&2
    exit 1
  }
  echo "$name: $(grep -c . "$corpus.log" >/dev/null; grep -o 'Done [0-9]* runs' "$corpus.log")"
  rm -rf "$corpus" "$corpus.log"
done

echo "== build and the whole suite"
cmake -S . -B build >/dev/null
cmake --build build -j"$jobs"
linux=0
ctest --test-dir build -j"$jobs" --output-on-failure || linux=$?

echo "== the Windows program"
bash tools/windows-tests.sh
exit "$linux"
