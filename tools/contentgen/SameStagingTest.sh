#!/bin/sh
# SameStaging.sh on small stagings: it passes two stagings of the same content, fails on a file
# that differs and refuses a staging that holds no content (two empty ones, a loose folder with
# only a program in it, an empty packed folder).
#   SameStagingTest.sh SAMESTAGING WORKDIR
set -u
same=$1 work=$2
rm -rf "$work"
failures=0

# stage NAME: a staging WORKDIR/NAME with a content folder and an archive, the same for every name.
stage() {
    mkdir -p "$work/$1/game/cfg" "$work/$1/packed"
    echo '<cfg/>' >"$work/$1/game/cfg/cfg.xml"
    echo 'pak' >"$work/$1/packed/data.pak"
}
stage full
stage copy
stage changed
echo '<cfg changed="1"/>' >"$work/changed/game/cfg/cfg.xml"
mkdir -p "$work/empty/game" "$work/empty/packed"
stage bare
rm -r "$work/bare/game/cfg"
echo 'program' >"$work/bare/game/pralincafe"
stage unpacked
rm "$work/unpacked/packed/data.pak"

# output_holds PATTERN: the comparison's output holds PATTERN, or is empty when PATTERN is.
output_holds() {
    if [ -z "$1" ]; then
        [ ! -s "$work/out.txt" ]
    else
        grep -Eq -- "$1" "$work/out.txt"
    fi
}
# expect STATUS LABEL PATTERN A B: comparing the stagings A and B exits with STATUS, and its
# output holds PATTERN.
expect() {
    sh "$same" "$work/$4/game" "$work/$4/packed" "$work/$5/game" "$work/$5/packed" \
        >"$work/out.txt" 2>&1
    got=$?
    if [ "$got" -ne "$1" ] || ! output_holds "$3"; then
        echo "FAILED: $2: exit status $got (expected $1), output:"
        sed 's/^/    /' "$work/out.txt"
        failures=$((failures + 1))
    fi
}

expect 0 "the same content" "" full copy
expect 1 "a file that differs" "cfg.xml" full changed
expect 2 "two empty stagings" "no content staged in .*/empty/game" empty empty
expect 2 "a program without content folders" "no content staged in .*/bare/game" bare bare
expect 2 "an empty packed folder" "no content staged in .*/unpacked/packed" full unpacked
expect 2 "a missing folder" "no staged folder .*/missing/game" full missing
[ "$failures" -eq 0 ] || exit 1
echo "SameStaging.sh compares content and refuses stagings without it"
