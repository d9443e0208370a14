#!/usr/bin/env bash
# Holds the folders to their layers. Two rules:
#  1. The core is standard C++: no source of it includes a header of Qt, CUPS, POSIX or Win32.
#     The endpoint for web pages (endpoint/) alone may include Boost's and nlohmann's headers
#     (<boost/...>, <nlohmann/...>); no other folder may, in the core or out of it.
#  2. An include goes down or sideways, never up. From the bottom:
#       interfaces, base -> logs -> jobs, envsetup -> intake, record -> app, views, endpoint
#       -> ui/qt, ui/win32 -> main
#     The job record (record/) sits beside intake: it keeps what the job list tells of its jobs.
#     views (what both front ends' job lists share) sits beside app: both build on intake.
#     endpoint (the endpoint for web pages) sits beside app too, above intake and record: its
#     threads reach the job list only through the event loop.
#     The platform layers (platform/posix, cups, dbus, win32) implement the interfaces: they sit
#     above logs and below the front ends, and may use one another.
# Lists every include that breaks a rule; exits non-zero when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
CORE_FOLDERS=(interfaces base logs record jobs envsetup intake app views endpoint)
STANDARD='algorithm|any|array|atomic|bit|bitset|cassert|cctype|cerrno|charconv|chrono|cinttypes|climits|clocale|cmath|compare|concepts|condition_variable|csignal|cstddef|cstdint|cstdio|cstdlib|cstring|ctime|cwchar|deque|exception|filesystem|fstream|functional|initializer_list|iomanip|ios|iosfwd|iostream|istream|iterator|limits|list|locale|map|memory|mutex|new|numeric|optional|ostream|queue|random|ranges|ratio|regex|set|shared_mutex|span|sstream|stack|stdexcept|stop_token|streambuf|string|string_view|system_error|thread|tuple|type_traits|typeinfo|unordered_map|unordered_set|utility|variant|vector|version'

# The layer of a folder of the project's, by its path (a header's or a source's); empty for a
# folder outside the layers (tests, benchmarks, tools).
layer() {
  case $1 in
    interfaces/* | base/*) echo 0 ;;
    logs/*) echo 1 ;;
    platform/*) echo 2 ;;
    jobs/* | envsetup/*) echo 3 ;;
    intake/* | record/*) echo 4 ;;
    app/* | views/* | endpoint/*) echo 5 ;;
    ui/*) echo 6 ;;
    main/*) echo 7 ;;
    *) echo "" ;;
  esac
}

# The platform layers and the core's upper folders are neither above nor below one another: a
# platform layer serves the core through the interfaces and never includes jobs/ to app/.
is_core() { [[ " ${CORE_FOLDERS[*]} " == *" ${1%%/*} "* ]]; }

status=0
while IFS= read -r source; do
  from=$(layer "$source")
  while IFS= read -r line; do
    header=$(sed -E 's/^#include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    if [[ $line == *'<'* ]]; then
      if [[ $header =~ ^(boost|nlohmann)/ ]]; then
        if [[ $source != endpoint/* ]]; then
          echo "$source: $line  (only endpoint/ uses Boost and nlohmann)"
          status=1
        fi
        continue
      fi
      if is_core "$source" && ! [[ $header =~ ^($STANDARD)$ ]]; then
        echo "$source: $line  (the core is standard C++)"
        status=1
      fi
      continue
    fi
    to=$(layer "$header")
    [ -z "$to" ] && continue
    if [ "$to" -gt "$from" ] || { [ "$to" -gt 2 ] && [ "$from" -eq 2 ]; } ||
      { [ "$to" -eq 2 ] && is_core "$source"; }; then
      echo "$source: $line  (an include from a lower layer into a higher one)"
      status=1
    fi
  done < <(grep -E '^#include' "$source")
done < <(git ls-files 'interfaces/*' 'base/*' 'logs/*' 'record/*' 'jobs/*' 'envsetup/*' 'intake/*' \
  'app/*' 'views/*' 'endpoint/*' 'platform/*' 'ui/*' 'main/*' | grep -E '\.(h|cpp)$')
[ "$status" -eq 0 ] && echo "layers: the core is standard C++, and every include goes down or sideways"
exit "$status"
