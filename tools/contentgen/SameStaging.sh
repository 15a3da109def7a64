#!/bin/sh
# Compares two stagings of the content byte for byte: every content folder of the two loose game
# folders (a program copied beside them is not content) and the two packed folders. A staging that
# holds no content is refused: two empty stagings are alike but prove nothing.
#   SameStaging.sh GAMEDIR PACKEDDIR OTHERGAMEDIR OTHERPACKEDDIR
set -eu
refuse() {
    echo "SameStaging.sh: $*" >&2
    exit 2
}
for dir in "$1" "$2" "$3" "$4"; do
    [ -d "$dir" ] || refuse "no staged folder $dir"
done
# The content of a loose folder is the files in its folders; a packed folder's is its files.
for dir in "$1" "$3"; do
    [ -n "$(find "$dir" -mindepth 2 -type f | head -n 1)" ] ||
        refuse "no content staged in $dir"
done
for dir in "$2" "$4"; do
    [ -n "$(find "$dir" -type f | head -n 1)" ] || refuse "no content staged in $dir"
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
