#!/usr/bin/env bash
# Every C++ source is laid out as the repository's .clang-format says; lists those that are not and
# exits non-zero. `git ls-files '*.h' '*.cpp' | xargs clang-format -i` lays them out.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r source; do
  if ! clang-format --style=file "$source" | cmp -s - "$source"; then
    echo "$source: not laid out as .clang-format says"
    status=1
  fi
done < <(git ls-files '*.h' '*.cpp')
[ "$status" -eq 0 ] && echo "format: every source as .clang-format says"
exit "$status"
