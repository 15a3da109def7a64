#!/bin/sh
# Stages the content a second time into WORKDIR and compares it with the staged folders byte for
# byte: the generators use no clock and no time seed, so the bytes must match.
#   SameBytes.sh TOOLDIR PAKTOOL ANIMGEN DATADIR GAMEDIR PACKEDDIR WORKDIR
set -eu
here=$(dirname "$0")
sh "$here/StageContent.sh" "$1" "$2" "$3" "$4" "$7/game" "$7/packed" "$7/stage"
sh "$here/SameStaging.sh" "$5" "$6" "$7/game" "$7/packed"
echo "a second staging gives the same bytes"
