#!/bin/sh
# Writes the file a first start leaves (hi-score rows from first-start-loc.xml) and dumps it: the
# text equals first-start.txt. The same file cut to 39 bytes is reported as damaged.
set -eu
prefdump=$1
source=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

"$prefdump" new "$work/pref.dat" "$source/first-start-loc.xml"
"$prefdump" "$work/pref.dat" >"$work/dump.txt"
diff "$source/first-start.txt" "$work/dump.txt"

head -c 39 "$work/pref.dat" >"$work/cut.dat"
status=0
"$prefdump" "$work/cut.dat" >"$work/cut.txt" || status=$?
[ "$status" -eq 1 ] || { echo "a cut file was not reported as damaged ($status)" >&2; exit 1; }
grep -q "header cut at 39 bytes" "$work/cut.txt"
echo "prefdump first start passed"
