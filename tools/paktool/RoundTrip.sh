#!/bin/sh
# Packs a generated folder, lists the archive and extracts it again: the list shows the stored
# names and the copy equals the source. Then an archive naming "..\x" must not write outside.
set -eu
paktool=$1
work=$2
rm -rf "$work"
mkdir -p "$work/src/cfg/Sub" "$work/src/images"
printf 'ui' >"$work/src/cfg/UI.xml"
printf '' >"$work/src/empty.txt"
printf 'deep\r\n' >"$work/src/cfg/Sub/deep.txt"
i=0
while [ $i -lt 3000 ]; do printf '%05d ' $i; i=$((i + 1)); done >"$work/src/images/big.bin"

"$paktool" pack "$work/src" "$work/out.pak"
"$paktool" list "$work/out.pak" >"$work/list.txt"
printf '%s\n' 'cfg\Sub\deep.txt' 'cfg\UI.xml' 'empty.txt' 'images\big.bin' >"$work/expected.txt"
diff "$work/expected.txt" "$work/list.txt"
"$paktool" extract "$work/out.pak" "$work/copy"
diff -r "$work/src" "$work/copy"

# One entry named ..\x holding "A", scrambled as archives are.
printf '\067\275\067\115\367\367\367\367\367\363\331\331\253\217\366\367\367\367\367\367\367\367\367\367\367\367\167\266' >"$work/evil.pak"
mkdir -p "$work/evil"
if "$paktool" extract "$work/evil.pak" "$work/evil/out" 2>/dev/null; then
    echo "extract of an escaping name succeeded" >&2
    exit 1
fi
[ ! -e "$work/evil/x" ] || { echo "extract wrote outside its folder" >&2; exit 1; }
if "$paktool" list "$work/src/cfg/UI.xml" 2>/dev/null; then
    echo "list of a file that is no archive succeeded" >&2
    exit 1
fi
echo "paktool round trip passed"
