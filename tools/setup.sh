#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   bash tools/setup.sh run    installs the packages, builds the program alone, and starts
#                              Quillaven from build/
#   bash tools/setup.sh test   installs the packages, builds, and runs every test (as root: the
#                              system tests make private network namespaces and a private cupsd)
set -euo pipefail
cd "$(dirname "$0")/.."

# Boost (Beast and Asio) and nlohmann's JSON, both header-only, serve the endpoint for web pages
# in both programs.
BUILD_PACKAGES=(build-essential cmake pkg-config qt6-base-dev libcups2-dev libgtest-dev libx11-dev
  libboost1.81-dev nlohmann-json3-dev)
TEST_PACKAGES=(clang clang-format ninja-build libclang-rt-14-dev cups-daemon cups-client xvfb xauth
  trayer xdotool dbus dbus-x11 iproute2 util-linux python3 imagemagick systemd at-spi2-core python3-pyatspi
  gir1.2-atspi-2.0 procps psmisc openbox x11-utils fonts-dejavu-core openssl curl chromium chromium-driver
  python3-selenium)
# The client for web pages is tested in headless Chromium, driven through selenium, on an https
# page with a throw-away certificate (tests/system/web_browser_test.sh).
# The Windows program, cross-built and tested under Wine (tools/windows-tests.sh); Wine prints
# through the CUPS library.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64 libcups2)

install_packages() {
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "$@" >/dev/null
}

# What the program needs and no more: the executable builds its libraries and the front end first.
# The tests are built by the test command only.
PROGRAM_TARGETS=(quillaven)

build_program() {  # build_program FOLDER
  cmake -S . -B "$1" >/dev/null
  cmake --build "$1" -j"$(nproc)" --target "${PROGRAM_TARGETS[@]}"
}

case "${1:-}" in
  run)
    install_packages "${BUILD_PACKAGES[@]}"
    build_program build
    exec build/quillaven
    ;;
  test)
    # The system tests make private network namespaces and a private scheduler: they run as root.
    if [ "$(id -u)" -ne 0 ]; then exec sudo bash "$0" test; fi
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    exec bash tools/run-tests.sh
    ;;
  *)
    echo "usage: bash tools/setup.sh run|test" >&2
    exit 2
    ;;
esac
