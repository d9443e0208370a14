#!/usr/bin/env bash
# Runs one system test script in a network namespace of its own, so port 37051 is private to it
# and no real instance is ever met, and in a process namespace of its own, so every process it
# leaves behind (bus daemons, servers) ends with it. Usage: run_isolated.sh SCRIPT BUILD_DIR
set -euo pipefail
script=$1
build=$(cd "$2" && pwd)
exec unshare --net --pid --mount-proc --fork -- bash -c 'ip link set lo up && bash "$0" "$1"' "$script" "$build"
