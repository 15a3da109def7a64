#!/bin/sh
# Writes the description, dumps the file and compares; writes the dump again and compares bytes.
# Then a description with an error and a truncated file must be refused.
set -eu
anmtool=$1
description=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

"$anmtool" write "$description" "$work/a.anm"
"$anmtool" dump "$work/a.anm" >"$work/a.txt"
diff "$description" "$work/a.txt"
"$anmtool" write "$work/a.txt" "$work/b.anm"
cmp "$work/a.anm" "$work/b.anm"

printf 'sequence walk\nframe 1 2 3\n' >"$work/bad.txt"
if "$anmtool" write "$work/bad.txt" "$work/bad.anm" 2>"$work/error.txt"; then
    echo "a frame with three numbers was accepted" >&2
    exit 1
fi
grep -q "line 2" "$work/error.txt"
head -c 40 "$work/a.anm" >"$work/short.anm"
if "$anmtool" dump "$work/short.anm" 2>/dev/null; then
    echo "a truncated file was dumped" >&2
    exit 1
fi
