#!/bin/sh
# Checks that a Windows program loads nothing but the system's own libraries, so its folder runs on
# a clean Windows: the C++ runtime, libgcc and the threads library are linked in, never loaded.
# Usage: system_libraries_only.sh OBJDUMP PROGRAM
set -eu
libraries=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "$2 loads:" $libraries
if echo "$libraries" | grep -i -E '^lib(stdc\+\+|gcc|winpthread)'; then
  echo "the C++ runtime is not linked in" >&2
  exit 1
fi
