#!/usr/bin/env bash
# The Windows leg: builds the Windows program and its tests for x86_64 and the program for i686
# with the mingw-w64 cross compilers and packs each program's download, then runs the x86_64 tests
# under Wine (this machine runs no 32-bit code, so the i686 program is built and linked only). The
# tests run in namespaces of their own (a private network for the hand-off port, a private process
# tree), in a private Wine prefix in a temporary folder, beside a private cupsd; as root, like the
# system tests. Prints how long the leg took and exits non-zero when anything fails. Options after
# the command go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
start=$(date +%s)

# build ARCH [TARGET...]: configures build-win-ARCH with its toolchain file and builds it.
build() {
  local arch=$1
  shift
  echo "== Windows build, $arch"
  cmake -S . -B "build-win-$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw-$arch.cmake" \
    >/dev/null
  cmake --build "build-win-$arch" -j"$jobs" ${1:+--target "$@"}
}

build x86_64
build i686 quillaven
# The downloads, quillaven-<version>-win64.zip and -win32.zip in the build folders. The package
# target builds what the build holds by default first, which is built already.
echo "== the Windows downloads"
for arch in x86_64 i686; do
  cmake --build "build-win-$arch" --target package | grep 'generated\.$'
done
echo "== the 32-bit program's build checks"
ctest --test-dir build-win-i686 -L build --output-on-failure

echo "== Windows tests under Wine"
status=0
unshare --net --pid --mount-proc --fork -- \
  bash -c 'ip link set lo up && exec bash tests/win32/run_under_wine.sh "$@"' run-under-wine \
  build-win-x86_64 -j"$jobs" --output-on-failure "$@" || status=$?
echo "== Windows leg: $(($(date +%s) - start)) s"
exit "$status"
