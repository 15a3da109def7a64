#!/bin/sh
# Compares two stagings of the content byte for byte: every content folder of the two loose game
# folders (a program copied beside them is not content) and the two packed folders.
#   SameStaging.sh GAMEDIR PACKEDDIR OTHERGAMEDIR OTHERPACKEDDIR
set -eu
for dir in "$1" "$2" "$3" "$4"; do
    if [ ! -d "$dir" ]; then
        echo "SameStaging.sh: no staged folder $dir" >&2
        exit 2
    fi
done
# Every difference is listed before the comparison fails.
same=0
folders=$(for folder in "$1"/*/ "$3"/*/; do basename "$folder"; done | sort -u)
for name in $folders; do
    diff -rq "$1/$name" "$3/$name" || same=1
done
diff -rq "$2" "$4" || same=1
exit $same
