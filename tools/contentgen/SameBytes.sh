#!/bin/sh
# Stages the content a second time into WORKDIR and compares it with the staged folders byte for
# byte: the generators use no clock and no time seed, so the bytes must match.
#   SameBytes.sh TOOLDIR PAKTOOL DATADIR GAMEDIR PACKEDDIR WORKDIR
set -eu
here=$(dirname "$0")
sh "$here/StageContent.sh" "$1" "$2" "$3" "$6/game" "$6/packed" "$6/stage"
for folder in "$6"/game/*/; do
    diff -r "$4/$(basename "$folder")" "$folder"
done
diff -r "$5" "$6/packed"
echo "a second staging gives the same bytes"
