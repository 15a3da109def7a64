#!/bin/sh
# Writes the file a first start leaves (hi-score rows from first-start-loc.xml) and dumps it: the
# text equals first-start.txt. The same file cut to 39 bytes is reported as damaged. With two
# untold kept files recorded in its header (a file found at a run's end kept as name 1, then a
# damaged file kept as name 0), it names both, in that order.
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
cp "$work/pref.dat" "$work/untold.dat"
# Records 101 and 0: bytes 255 - 101, then 254 - 0, then none.
printf '\232\376\377\377' | dd of="$work/untold.dat" bs=1 seek=36 conv=notrunc 2>/dev/null
"$prefdump" "$work/untold.dat" >"$work/untold.txt"
grep "untold kept" "$work/untold.txt" >"$work/untold-lines.txt"
printf '  untold kept    pref.dat.found.1\n  untold kept    pref.dat.bad\n' |
    diff - "$work/untold-lines.txt"
echo "prefdump first start passed"
