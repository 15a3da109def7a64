#!/bin/sh
# Writes the file a first start leaves (hi-score rows from first-start-loc.xml) and dumps it: the
# text equals first-start.txt. The same file cut to 39 bytes is reported as damaged. With five
# untold kept files recorded in its header (a file found at a run's end kept as name 1, then a
# damaged file kept as name 0, then damaged names 3 and 4 and found name 0 in the padding), it
# names every one, in that order, and says which of them is gone and so not told. A file saved
# aside that records itself as untold is named in the dump of "pref.dat" beside it.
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
for kept in pref.dat.found.1 pref.dat.bad pref.dat.bad.3 pref.dat.found; do
    echo kept >"$work/$kept"
done
# Records 101, 0 and 3: bytes 255 - 101, 254 - 0, 254 - 3, then FF; records 4 and 100 in the
# padding at 30 as 4 + 1 and 100 + 1.
printf '\232\376\373\377' | dd of="$work/untold.dat" bs=1 seek=36 conv=notrunc 2>/dev/null
printf '\005\145' | dd of="$work/untold.dat" bs=1 seek=30 conv=notrunc 2>/dev/null
"$prefdump" "$work/untold.dat" >"$work/untold.txt"
grep "untold kept" "$work/untold.txt" >"$work/untold-lines.txt"
printf '%s\n' '  untold kept    pref.dat.found.1' '  untold kept    pref.dat.bad' \
    '  untold kept    pref.dat.bad.3' '  untold kept    pref.dat.bad.4 (gone, not told)' \
    '  untold kept    pref.dat.found' | diff - "$work/untold-lines.txt"
# A file saved aside beside a copy into "pref.dat" records itself (record 253: byte 255 - 253,
# then FF): the dump of "pref.dat" names it as one a start tells, its own dump says what it is.
cp "$work/pref.dat" "$work/pref.dat.saved.1"
printf '\002\377\377\377' | dd of="$work/pref.dat.saved.1" bs=1 seek=36 conv=notrunc 2>/dev/null
"$prefdump" "$work/pref.dat" | grep "untold" >"$work/saved-lines.txt" || true
printf '%s\n' '  untold saved   pref.dat.saved.1' | diff - "$work/saved-lines.txt"
"$prefdump" "$work/pref.dat.saved.1" | grep "untold" >"$work/saved-self.txt" || true
printf '%s\n' '  untold kept    this file, saved beside a copy (told as such)' |
    diff - "$work/saved-self.txt"
echo "prefdump first start passed"
