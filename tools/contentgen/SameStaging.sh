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
# Every difference is listed before the comparison fails. The content folders' names are read one
# a line and never globbed: a staging without folders compares nothing but its packed folders.
differ=0
folders=$(for folder in "$1"/*/ "$3"/*/; do
    if [ -d "$folder" ]; then
        basename "$folder"
    fi
done | sort -u)
set -f
IFS='
'
for name in $folders; do
    diff -rq "$1/$name" "$3/$name" || differ=1
done
diff -rq "$2" "$4" || differ=1
exit $differ
