#!/bin/sh
# Checks the Windows download: the zip that the package target makes unpacks into the one folder
# quillaven\, holding quillaven.exe for the build's architecture and README.txt (with CR LF line
# ends, naming the version), and nothing else. Usage: package_layout.sh CMAKE OBJDUMP ZIP VERSION
# FORMAT, FORMAT being the executable's object format as objdump names it (pei-x86-64, pei-i386).
set -eu
cmake=$1 objdump=$2 zip=$3 version=$4 format=$5
fail() {
  echo "package: $*" >&2
  exit 1
}
[ -f "$zip" ] || fail "no $zip: build it with cmake --build $(dirname "$zip") --target package"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$zip") || fail "$zip does not unpack"

found=$(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')
expected='./quillaven ./quillaven/README.txt ./quillaven/quillaven.exe '
[ "$found" = "$expected" ] || fail "holds '$found', expected '$expected'"

"$objdump" -f "$work/quillaven/quillaven.exe" | grep -q "file format $format\$" ||
  fail "quillaven.exe is not $format: $("$objdump" -f "$work/quillaven/quillaven.exe" | grep format)"
grep -q "^Quillaven $version for Windows" "$work/quillaven/README.txt" ||
  fail "README.txt does not name version $version"
lines=$(wc -l <"$work/quillaven/README.txt")
crlf=$(grep -c "$(printf '\r')\$" "$work/quillaven/README.txt" || true)
[ "$lines" -eq "$crlf" ] || fail "README.txt: $crlf of $lines lines end in CR LF"
echo "$zip: quillaven/quillaven.exe ($format) and quillaven/README.txt"
