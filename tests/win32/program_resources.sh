#!/bin/sh
# Checks the resources linked into quillaven.exe: the program's icon (one group of five images,
# 16 to 256 pixels), the application manifest that asks for the common controls of version 6,
# system DPI awareness and the invoker's rights, and the version. Reads them back with windres.
# Usage: program_resources.sh WINDRES PROGRAM VERSION
set -eu
windres=$1 program=$2 version=$3
fail() {
  echo "resources of $program: $*" >&2
  exit 1
}
dump=$("$windres" -J coff -O rc -i "$program") || fail "windres cannot read them"

echo "$dump" | grep -q '^1 14 /\* RT_GROUP_ICON \*/' || fail "no icon group 1"
icons=$(echo "$dump" | grep -c '^[0-9]* 3 /\* RT_ICON \*/' || true)
[ "$icons" -eq 5 ] || fail "$icons icon images, expected 5"

echo "$dump" | grep -q '^1 24 /\* RT_MANIFEST \*/' || fail "no manifest 1"
manifest=$(echo "$dump" | sed -n '/^1 24 \/\* RT_MANIFEST \*\//,/^END/p' | tr -d '"')
for wanted in 'name=Microsoft.Windows.Common-Controls version=6.0.0.0' \
  '<dpiAware xmlns=http://schemas.microsoft.com/SMI/2005/WindowsSettings>true</dpiAware>' \
  '<requestedExecutionLevel level=asInvoker'; do
  echo "$manifest" | grep -q -F "$wanted" || fail "the manifest lacks $wanted"
done

echo "$dump" | grep -q "VALUE \"ProductVersion\", \"$version\"" || fail "no product version $version"
echo "$program: icon 1 ($icons images), manifest 1, version $version"
