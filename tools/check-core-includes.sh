#!/usr/bin/env bash
# The core is standard C++: no source of it includes a header of Qt, CUPS, POSIX or Win32. Lists
# every include of a core source that names a header outside the C++ standard library and the
# project's own core; exits non-zero when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
CORE_FOLDERS=(base logs app intake jobs envsetup platform)
STANDARD='algorithm|any|array|atomic|bit|bitset|cassert|cctype|cerrno|charconv|chrono|cinttypes|climits|clocale|cmath|compare|concepts|condition_variable|csignal|cstddef|cstdint|cstdio|cstdlib|cstring|ctime|cwchar|deque|exception|filesystem|fstream|functional|initializer_list|iomanip|ios|iosfwd|iostream|istream|iterator|limits|list|locale|map|memory|mutex|new|numeric|optional|ostream|queue|random|ranges|ratio|regex|set|shared_mutex|span|sstream|stack|stdexcept|stop_token|streambuf|string|string_view|system_error|thread|tuple|type_traits|typeinfo|unordered_map|unordered_set|utility|variant|vector|version'
status=0
for folder in "${CORE_FOLDERS[@]}"; do
  # platform/ holds the interfaces; its subfolders are the implementations.
  depth=()
  [ "$folder" = platform ] && depth=(-maxdepth 1)
  while IFS= read -r source; do
    while IFS= read -r line; do
      header=$(sed -E 's/^#include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
      if [[ $line == *'<'* ]]; then
        [[ $header =~ ^($STANDARD)$ ]] && continue
      else
        # The project's own headers: core folders only, never an implementation's.
        top=${header%%/*}
        rest=${header#*/}
        if [[ " ${CORE_FOLDERS[*]} " == *" $top "* ]] && { [ "$top" != platform ] || [[ $rest != */* ]]; }; then
          continue
        fi
      fi
      echo "$source: $line"
      status=1
    done < <(grep -E '^#include' "$source")
  done < <(find "$folder" "${depth[@]}" \( -name "*.h" -o -name "*.cpp" \) 2>/dev/null | sort)
done
[ "$status" -eq 0 ] && echo "core includes: standard C++ and core headers only"
exit "$status"
